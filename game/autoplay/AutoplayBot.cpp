/*
 * Runs the bot as a small state machine over one list of chore slots, where `current` and
 * `arrived` tell idle, walking and working apart. Step drives it: adverts go first, then the
 * checks that may drop the chore under way, then Choose when there is none, then WalkTo, and Work
 * once the place is reached. GiveUp and Finish both clear `current`, so code that calls them, even
 * through WalkTo, must test it again before using it. Only GiveUp puts a chore on cooldown. Times
 * are game seconds read from engine::Time.
 */
#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/Navigation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/autoplay/BinTrashChore.h"
#include "game/autoplay/CollectMoneyChore.h"
#include "game/autoplay/DeliverFoodChore.h"
#include "game/autoplay/DeliverPackageChore.h"
#include "game/autoplay/FeedPackingTableChore.h"
#include "game/autoplay/FetchFoodChore.h"
#include "game/autoplay/FetchPackageChore.h"
#include "game/autoplay/FetchTrashChore.h"
#include "game/autoplay/PackChore.h"
#include "game/autoplay/PayChore.h"
#include "game/autoplay/ServeChore.h"
#include "game/autoplay/ServeDriveThruChore.h"
#include "game/autoplay/StaffChore.h"
#include "game/autoplay/TravelChore.h"
#include "game/autoplay/UpgradeChore.h"

namespace game {

namespace {

// Game seconds between two looks for work while idle, and between two checks that the
// chore under way is still worth walking for.
constexpr double IdleLookSeconds = 0.25;
constexpr double WorthCheckSeconds = 0.5;
// The walk has arrived within this (world units), or within three frames of walking.
constexpr float MinArriveRadius = 0.2f;
// Counted in frames because a long frame moves the player further, and a fixed radius could be
// stepped over.
constexpr float ArriveFrames = 3.0f;
// Nearer the goal by less than this (world units) is no progress.
constexpr float ProgressStep = 0.05f;
// A goal that moved this far (world units) is planned again at once.
constexpr float GoalMoved = 0.3f;

}  // namespace

// The order matters: Choose replaces its best only for a strictly greater worth, so of two equal
// chores the one pushed first wins.
AutoplayBot::AutoplayBot(uint64_t seed) : adReflex(seed) {
    chores.push_back({std::make_unique<PayChore>()});
    chores.push_back({std::make_unique<UpgradeChore>()});
    chores.push_back({std::make_unique<StaffChore>()});
    chores.push_back({std::make_unique<TravelChore>()});
    chores.push_back({std::make_unique<CollectMoneyChore>()});
    chores.push_back({std::make_unique<ServeDriveThruChore>()});
    chores.push_back({std::make_unique<ServeChore>()});
    chores.push_back({std::make_unique<BinTrashChore>()});
    chores.push_back({std::make_unique<DeliverFoodChore>()});
    chores.push_back({std::make_unique<FetchTrashChore>()});
    chores.push_back({std::make_unique<FetchFoodChore>()});
    chores.push_back({std::make_unique<FeedPackingTableChore>()});
    chores.push_back({std::make_unique<PackChore>()});
    chores.push_back({std::make_unique<DeliverPackageChore>()});
    chores.push_back({std::make_unique<FetchPackageChore>()});
}

AutoplayBot::~AutoplayBot() {
    Stop();
}

// Unlike GiveUp this sets no cooldown, so the dropped chore may be chosen again at once.
void AutoplayBot::Stop() {
    finger.LetGo();
    Finish();
}

std::string_view AutoplayBot::Activity() const {
    return current ? current->chore->Name() : "idle";
}

// Call it before the game reads its input, or the finger's moves miss the frame. While an advert
// or offer is being answered the chore under way is kept and resumes where it was.
void AutoplayBot::Step() {
    // Adverts and offers first, on the loading screen too: they cover what the chores need.
    if (adReflex.Step(finger, engine::Time::Now())) {
        return;
    }
    PlayerController* player = PlayerController::instance();
    RestaurantManager* manager = RestaurantManager::Instance();
    if (player == nullptr || manager == nullptr) {
        Stop();
        return;
    }
    ChoreContext context{*player, *manager, finger, engine::Time::Now()};
    // Giving up clears `current`, so the same frame goes on to choose another chore; the one given
    // up is cooling down and is passed over.
    if (current != nullptr && context.now - choreStartedAt > ChoreTimeLimit) {
        GiveUp("it took longer than " + std::to_string(static_cast<int>(ChoreTimeLimit)) + " s",
               context.now);
    }
    if (current != nullptr && context.now >= nextWorthCheckAt) {
        nextWorthCheckAt = context.now + WorthCheckSeconds;
        // A walk is dropped only when its chore is worth nothing any more, not when a better one
        // turns up, which keeps the bot from turning back and forth between two goals. Once at
        // work, only a chore that says it yields can be replaced.
        if (!arrived && current->chore->Worth(context) <= 0.0f) {
            Finish();  // no longer worth the walk
        } else if (arrived && current->chore->YieldsToBetter() && BetterThanCurrent(context)) {
            Finish();  // the choice below takes the better one
        }
    }
    if (current == nullptr) {
        // Asking all chores for their worth is limited to one look per IdleLookSeconds while
        // nothing is worth doing.
        if (context.now < nextChoiceAt) {
            finger.LetGo();
            return;
        }
        Choose(context);
        if (current == nullptr) {
            finger.LetGo();
            nextChoiceAt = context.now + IdleLookSeconds;
            return;
        }
    }
    Chore& chore = *current->chore;
    if (!arrived) {
        engine::Vector3 goal;
        // A chore without a goal needs no walk and counts as arrived. WalkTo may give the chore
        // up, which clears `current`, so that is tested before any work.
        arrived = !chore.Goal(context, goal) || WalkTo(context, goal);
        if (current == nullptr || !arrived) {
            return;  // given up, or still walking
        }
    }
    // The player must stand still to work, so the push is released first; this does nothing when
    // the finger is already up.
    finger.LetGo();
    const ChoreState state = chore.Work(context);
    if (state == ChoreState::Done) {
        Finish();
        Choose(context);  // straight on to the next, as a player would
    } else if (state == ChoreState::WalkAgain) {
        // Resets the walk but not choreStartedAt, so all legs of one chore together share
        // ChoreTimeLimit.
        arrived = false;
        steering.Clear();
        plannedAt = -1.0;
        bestRemaining = 0.0f;
        progressAt = context.now;
    }
}

// Starting from 0 means a chore worth 0 or less is never picked; `current` then stays null and the
// bot idles.
void AutoplayBot::Choose(ChoreContext& context) {
    Slot* best = nullptr;
    float bestWorth = 0.0f;
    for (Slot& slot : chores) {
        if (context.now < slot.cooldownUntil) {
            continue;
        }
        const float worth = slot.chore->Worth(context);
        if (worth > bestWorth) {
            best = &slot;
            bestWorth = worth;
        }
    }
    if (best != nullptr) {
        Begin(*best, context);
    }
}

// Strictly more is required, so two chores of equal worth do not take turns interrupting each
// other.
bool AutoplayBot::BetterThanCurrent(const ChoreContext& context) const {
    const float worth = current->chore->Worth(context);
    return std::any_of(chores.begin(), chores.end(), [&](const Slot& slot) {
        return &slot != current && context.now >= slot.cooldownUntil &&
               slot.chore->Worth(context) > worth;
    });
}

void AutoplayBot::Begin(Slot& slot, ChoreContext& context) {
    current = &slot;
    choreStartedAt = context.now;
    nextWorthCheckAt = context.now + WorthCheckSeconds;
    arrived = false;
    steering.Clear();
    // A negative plannedAt makes WalkTo plan on its first call, and a bestRemaining of 0 makes it
    // take that plan's length as the new baseline.
    plannedAt = -1.0;
    bestRemaining = 0.0f;
    progressAt = context.now;
    slot.chore->Begin(context);
}

// Leaves the finger alone, so a joystick still held can carry on into the next chore's walk;
// callers that want it lifted do so themselves.
void AutoplayBot::Finish() {
    current = nullptr;
    arrived = false;
    steering.Clear();
    plannedAt = -1.0;
}

void AutoplayBot::GiveUp(const std::string& why, double now) {
    if (current == nullptr) {
        return;
    }
    engine::Log::Warning("Autoplay: gave up '" + std::string(current->chore->Name()) + "': " + why +
                         ".");
    // Must come before Finish, which clears `current`. Given up at 100 s, the chore can be chosen
    // again from 110 s.
    current->cooldownUntil = now + GiveUpCooldown;
    finger.LetGo();
    Finish();
}

void AutoplayBot::Plan(engine::Vector3 from, engine::Vector3 goal, double now) {
    plannedGoal = goal;
    plannedAt = now;
    std::vector<engine::Vector3> corners;
    engine::Runtime& runtime = engine::Runtime::Current();
    if (!runtime.GetService<engine::Navigation>().FindPath(from, goal, corners)) {
        // No mesh or no path: head straight for it, and let the stuck watch judge.
        corners = {from, goal};
    }
    steering.SetPath(std::move(corners));
}

// Only the chore's own IsThere makes this true; reaching the end of the path is not enough. A
// false return means either still walking or given up.
bool AutoplayBot::WalkTo(ChoreContext& context, engine::Vector3 goal) {
    Chore& chore = *current->chore;
    if (chore.IsThere(context)) {
        return true;
    }
    const engine::Vector3 at = context.player.GetTransform().Position();
    const bool goalMoved = glm::length(goal - plannedGoal) > GoalMoved;
    if (plannedAt < 0.0 || goalMoved || context.now - plannedAt >= ReplanSeconds) {
        Plan(at, goal, context.now);
        // A routine replan toward the same goal keeps the baseline and the progress time.
        // Resetting them every ReplanSeconds (2 s) would mean StuckSeconds (60 s) is never
        // reached.
        if (goalMoved || bestRemaining == 0.0f) {
            bestRemaining = steering.RemainingLength(at);
            progressAt = context.now;
        }
    }
    // At speed 6 and 1/20 s a frame the radius is 3 * 6 / 20 = 0.9; at speed 3 and 1/60 s it would
    // be 0.15, so the minimum of 0.2 applies.
    const float arriveRadius = std::max(
        MinArriveRadius, ArriveFrames * context.player.MoveSpeed() * engine::Time::DeltaTime());
    engine::Vector3 walk = steering.Steer(at, arriveRadius);
    float remaining = steering.RemainingLength(at);
    if (steering.Arrived(at, arriveRadius)) {
        // The mesh ends short of the zone (its middle inside a counter, say): step on toward it.
        walk = engine::Vector3(goal.x - at.x, 0.0f, goal.z - at.z);
        remaining = glm::length(walk);
        // Standing on the goal while IsThere still says no: walking on cannot help. Past this test
        // `remaining` is above zero, so the division below is sound.
        if (remaining <= arriveRadius) {
            GiveUp("its place cannot be reached", context.now);
            return false;
        }
        walk /= remaining;
    }
    // With a best of 10.0 only a distance under 9.95 counts, so jitter on the spot does not
    // restart the stuck clock. A detour that leads away for a while is tolerated until
    // StuckSeconds run out.
    if (remaining < bestRemaining - ProgressStep) {
        bestRemaining = remaining;
        progressAt = context.now;
    } else if (context.now - progressAt >= StuckSeconds) {
        // Only walks without progress are counted here; other reasons for giving up leave the
        // tally alone.
        ++stuck;
        GiveUp("the player made no progress toward it for " +
                   std::to_string(static_cast<int>(StuckSeconds)) + " s",
               context.now);
        return false;
    }
    if (!finger.Steer(JoystickForWalk(walk, JoystickYaw))) {
        GiveUp("the screen has no free spot for the joystick", context.now);
    }
    return false;
}

// Without a restaurant the line stays due and comes once there is one.
std::optional<std::string> AutoplayBot::TakeProgressLine(const RunTally& tally) {
    const double now = engine::Time::Now();
    RestaurantManager* manager = RestaurantManager::Instance();
    if (now + 1e-6 < nextProgressAt || manager == nullptr) {
        return std::nullopt;
    }
    // The small tolerance lets a clock summed from frames, at 59.9999999 say, count as 60. The
    // next time is a whole multiple of the interval: a line taken late at 185 s gives 3, so the
    // next is due at 240 s and missed ones are not made up.
    const int minutes = static_cast<int>(std::floor(now / ProgressInterval + 1e-6));
    nextProgressAt = (minutes + 1) * ProgressInterval;
    const int seconds = static_cast<int>(std::floor(now + 1e-6));
    char line[200];
    // Activity is a string_view, which need not end in a null character, so its length is passed
    // along with its data.
    std::snprintf(line, sizeof line,
                  "autoplay %d:%02d money %lld purchases %d served %lld stuck %lld (%.*s)",
                  seconds / 60, seconds % 60, static_cast<long long>(manager->GetMoney()),
                  manager->unlockCount(), static_cast<long long>(tally.Served()),
                  // As the report counts them: the bot's walks and the restaurant's people.
                  static_cast<long long>(stuck + tally.Stuck()),
                  static_cast<int>(Activity().size()), Activity().data());
    return std::string(line);
}

// Call it repeatedly to keep the text current; the objects are built only when `label` refers to
// nothing, on the first call for one.
void AutoplayBot::ShowActivityLabel() {
    if (label.Get() == nullptr) {
        engine::SceneObject& root = engine::SceneObject::Create("AutoplayLabel");
        root.AddComponent<engine::Canvas>().SetSortOrder(100);
        engine::SceneObject& textObject = engine::SceneObject::Create("Text", &root);
        engine::UiRect& rect = textObject.AddComponent<engine::UiRect>();
        rect.SetAnchors(engine::Vector2(0.5f, 0.0f), engine::Vector2(0.5f, 0.0f));
        rect.SetAnchoredPosition(engine::Vector2(0.0f, 330.0f));  // below the progress bar
        rect.SetSize(engine::Vector2(1000.0f, 70.0f));
        engine::UiText& text = textObject.AddComponent<engine::UiText>();
        text.SetFontSize(40.0f);
        text.SetBold(true);
        text.SetOutline(4.0f, engine::Color(0.0f, 0.0f, 0.0f, 0.8f));
        label = &text;
    }
    label->SetText("Autoplay: " + std::string(Activity()));
}

}  // namespace game
