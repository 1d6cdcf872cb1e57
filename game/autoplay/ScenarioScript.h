// A scenario script: a line-based file of steps (walk, hold the joystick, tap, press, wait,
// set the balance, load a scene) and expectations, written by people who do not read C++ and
// run by ScenarioRunner through the game's input. This header is the file's grammar; parsing
// needs no running game, so a malformed script is refused before anything starts.
// docs/scenarios.md describes the format for its writers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace game {

// What a condition reads from the running game.
enum class ScenarioSubject {
    Money,      // the restaurant's balance
    Purchases,  // purchases made in the restaurant, saved ones included
    Upgrade,    // an upgrade's level [0, 5]; `argument` names it ("PlayerSpeed")
    Served,     // customers served this run
    Customers,  // customers in the restaurant now
    Carrying,   // items in the player's stack
    Count,      // items on the pile or stack at `argument` (money piles: their money)
    Active,     // 1 when the object at `argument` is shown, else 0
    Scene,      // the running scene's name, in `text`
    Log,        // a log line containing `text` was seen since the script began
};

enum class ScenarioCompare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

struct ScenarioCondition {
    ScenarioSubject subject = ScenarioSubject::Money;
    std::string argument;  // a scene path or an upgrade name, for the subjects that take one
    ScenarioCompare compare = ScenarioCompare::Equal;
    int64_t value = 0;
    std::string text;  // the scene name or the log text

    // As a script writes it: "money >= 250".
    std::string Describe() const;
};

enum class ScenarioStepKind {
    Walk,       // walk to the object at `target`, within `seconds`
    Hold,       // push the joystick along `direction` for `seconds`
    Tap,        // tap the interface object at `target`
    Press,      // press the virtual button `target` for one frame
    Wait,       // let `seconds` of game time pass
    WaitUntil,  // until `condition` holds, failing after `seconds`
    Money,      // set the balance to `amount` through the debug cheat
    Load,       // load the scene `target` (a name) or `sceneIndex` (a build index)
    Expect,     // `condition` holds now
};

struct ScenarioStep {
    int line = 0;  // 1-based line of the script
    ScenarioStepKind kind = ScenarioStepKind::Wait;
    std::string target;
    engine::Vector2 direction{0.0f};  // joystick axes, x right, y up the screen, length 1
    double seconds = 0.0;             // game seconds
    int64_t amount = 0;
    int sceneIndex = -1;  // -1: `target` names the scene
    ScenarioCondition condition;
};

struct ScenarioScript {
    // Walks and waits give up after these (game seconds) unless the line says `within S`.
    static constexpr double DefaultWalkSeconds = 30.0;
    static constexpr double DefaultWaitSeconds = 60.0;
    // The longest wait, hold or limit a line may ask for (game seconds): about a day.
    static constexpr double MaxSeconds = 86400.0;

    std::string file;  // as given, for messages
    std::vector<ScenarioStep> steps;
    // A step uses the debug cheats (a `money` line, or `press DebugMoney`): the runner turns
    // them on for the run.
    bool usesDebug = false;
};

struct ScenarioParse {
    std::optional<ScenarioScript> script;  // empty when refused
    std::string error;                     // every bad line, one per line, "FILE:LINE: why"
};

// Parses a script's text; `file` names it in messages.
ScenarioParse ParseScenario(std::string_view text, const std::string& file);
// Reads and parses the file at `path`; a file that cannot be read is refused too.
ScenarioParse LoadScenario(const std::string& path);

}  // namespace game
