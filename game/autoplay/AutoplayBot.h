// The bot that plays like a person: each frame, before the game reads its input, it picks the
// chore most worth doing, walks there along a path planned on the navigation mesh by pushing
// the floating joystick, and does the chore with taps. It acts only through BotFinger (touch
// routing, as a player's finger); it reads the game's public state to decide.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/UiText.h"
#include "game/autoplay/AdReflex.h"
#include "game/autoplay/BotFinger.h"
#include "game/autoplay/Chore.h"
#include "game/autoplay/PathSteering.h"
#include "game/autoplay/RunTally.h"

namespace game {

class AutoplayBot {
public:
    // A walk that gets no nearer its goal for this long (game seconds) is stuck: counted, and
    // its chore given up.
    static constexpr double StuckSeconds = 60.0;
    // Walks are planned again this often (game seconds), so a push or a slide is corrected.
    static constexpr double ReplanSeconds = 2.0;
    // A chore given up is not chosen again for this long (game seconds).
    static constexpr double GiveUpCooldown = 10.0;
    // A chore taking longer than this (game seconds) is given up.
    static constexpr double ChoreTimeLimit = 180.0;
    // Game seconds between two progress lines.
    static constexpr double ProgressInterval = 60.0;
    // The player turns the joystick by this (degrees about y) to match the camera's diagonal.
    static constexpr float JoystickYaw = 45.0f;

    // `seed` drives its choices at adverts and reward offers only.
    explicit AutoplayBot(uint64_t seed = 0);
    // Lets go of the joystick, so no touch outlives the bot.
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Before every frame: reads the game, then moves the finger. Does nothing without a
    // restaurant and its player.
    void Step();
    // Lifts the finger and drops the chore under way; the next Step chooses afresh.
    void Stop();

    // Walks that made no progress for StuckSeconds, so far.
    int Stuck() const { return stuck; }
    // What it is doing: the current chore's name, or "idle".
    std::string_view Activity() const;
    // Once per ProgressInterval of game time, a line with the game time, balance, purchases,
    // customers served and everything stuck so far (as the report counts it); empty in between.
    std::optional<std::string> TakeProgressLine(const RunTally& tally);
    // Keeps a small label naming the current chore at the top of the screen (the window).
    void ShowActivityLabel();

private:
    struct Slot {
        std::unique_ptr<Chore> chore;
        double cooldownUntil = 0.0;  // game seconds
    };

    void Choose(ChoreContext& context);
    // Another chore, not cooling down, is worth more now than the current one.
    bool BetterThanCurrent(const ChoreContext& context) const;
    void Begin(Slot& slot, ChoreContext& context);
    void GiveUp(const std::string& why, double now);
    void Finish();
    // Walks toward `goal`; true once the chore's place is reached.
    bool WalkTo(ChoreContext& context, engine::Vector3 goal);
    void Plan(engine::Vector3 from, engine::Vector3 goal, double now);

    std::vector<Slot> chores;  // in the order they are considered on equal worth
    Slot* current = nullptr;
    double choreStartedAt = 0.0;
    bool arrived = false;  // at the chore's place: working, no longer walking
    double nextChoiceAt = 0.0;
    double nextWorthCheckAt = 0.0;

    // The walk
    PathSteering steering;
    engine::Vector3 plannedGoal{0.0f};
    double plannedAt = -1.0;  // game seconds; -1: no plan
    float bestRemaining = 0.0f;
    double progressAt = 0.0;  // game seconds of the last step nearer the goal

    BotFinger finger;
    AdReflex adReflex;
    int stuck = 0;
    double nextProgressAt = ProgressInterval;
    engine::Ref<engine::UiText> label;
};

}  // namespace game
