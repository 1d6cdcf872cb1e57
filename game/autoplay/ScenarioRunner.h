// Plays a scenario script through the game's input, one step after another: walks along paths
// planned on the navigation mesh by pushing the floating joystick, holds it, taps buttons and
// presses virtual buttons as a player would, waits, and checks expectations against the
// game's public state. The first failed step ends the run with a message naming the file and
// line. Only `money` and `load` reach past the input: the debug cheat's balance and the
// game's own way to another restaurant.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "game/autoplay/BotFinger.h"
#include "game/autoplay/PathSteering.h"
#include "game/autoplay/RunTally.h"
#include "game/autoplay/ScenarioScript.h"

namespace game {

class ScenarioRunner {
public:
    // A walk to a zone (a pile, the pay point, a working spot) has arrived once the zone holds
    // the player; to any other object, within this of it on the ground (world units).
    static constexpr float ArriveRadius = 0.35f;
    // Where the walkable floor ends short of such an object (its middle inside a counter), a
    // walk that stops getting nearer for NoProgressSeconds within NearEnough has arrived too.
    static constexpr float NearEnough = 1.6f;
    static constexpr double NoProgressSeconds = 1.0;
    // Walks are planned again this often (game seconds).
    static constexpr double ReplanSeconds = 1.0;
    // Frames left to run after a tap, press, balance or load, so its effect shows before the
    // next line looks.
    static constexpr int SettleFrames = 2;
    // Game seconds a `load` may take, fade and build included.
    static constexpr double LoadSeconds = 30.0;

    // Reads and parses `path`; nullptr with `error` ("FILE:LINE: why", one per line) when it
    // cannot be read or is malformed.
    static std::unique_ptr<ScenarioRunner> Load(const std::string& path, std::string& error);
    explicit ScenarioRunner(ScenarioScript script);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Before the first frame, with the build's scenes loaded: checks the scenes `load` names
    // (false with `error` naming each bad line) and turns the debug cheats on when a step
    // uses them.
    bool Prepare(std::string& error);

    // Before every frame: runs the steps due, then acts for this frame.
    void BeforeFrame();
    // After every frame.
    void AfterFrame();
    // The frame limit of the run came first: fails the step under way.
    void RanOutOfTime(const std::string& limit);

    bool Finished() const { return finished; }
    bool Passed() const { return finished && failure.empty(); }
    // "FILE:LINE: what failed"; empty while nothing failed.
    const std::string& Failure() const { return failure; }
    // One line for the end of the run: passed with its step count, or the failure.
    std::string Summary() const;

private:
    enum class Outcome { Running, Done, Failed };

    Outcome Run(const ScenarioStep& step);
    Outcome Walk(const ScenarioStep& step);
    Outcome Hold(const ScenarioStep& step);
    Outcome Load(const ScenarioStep& step);
    Outcome SetMoney(const ScenarioStep& step);
    // Whether `condition` holds now; false with `found` saying what was read instead, or
    // `error` when it cannot be read at all (no restaurant, no such object).
    bool Holds(const ScenarioCondition& condition, std::string& found, std::string& error) const;
    // Adverts and reward offers cover the screen: closes the first once it may, declines the
    // second, as a player who wants to go on would. True while one is up.
    bool AnswerAdverts();
    Outcome Fail(const ScenarioStep& step, const std::string& why);
    double Elapsed() const;  // game seconds in the step under way

    ScenarioScript script;
    size_t next = 0;  // the step under way
    bool stepStarted = false;
    double stepStartedAt = 0.0;  // game seconds
    int settleFrames = SettleFrames;  // the scene starts in the first frame: the first line waits for it
    bool finished = false;
    std::string failure;

    // The walk under way
    PathSteering steering;
    double plannedAt = -1.0;  // game seconds; -1: no plan
    float nearest = 0.0f;     // world units to its object, the least so far
    double nearestAt = 0.0;   // game seconds when it got that near

    int loadIndex = -1;  // build index of the `load` under way
    BotFinger finger;
    RunTally tally;
    engine::LogCapture log;  // for `log` conditions: every line since the script began
};

}  // namespace game
