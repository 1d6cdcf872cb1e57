/*
 * Plays a parsed scenario script against the running game and records whether it passed or at
 * which line it failed. Prepare checks the scenes named by the script before the steps start.
 * BeforeFrame drives the run: it answers adverts, waits out settle frames, then hands the current
 * step to Run until that step is done or has failed. The step index, the step's start time and the
 * walk's progress marks carry over from frame to frame. AfterFrame feeds the tally that some
 * conditions read, and Summary turns the end state into one line.
 */
#include "game/autoplay/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ads/AdOverlay.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/Navigation.h"
#include "game/autoplay/AdReflex.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/zones/Interactable.h"

namespace game {

namespace {

// Nearer its object by less than this (world units) is no progress for a walk.
constexpr float ProgressStep = 0.05f;

// The active scene is searched first, so a path present in both scenes gives the active one's
// object. The result is null when neither has it.
engine::SceneObject* FindObject(const std::string& path) {
    engine::Runtime& runtime = engine::Runtime::Current();
    engine::SceneObject* object = runtime.ActiveScene().FindByPath(path);
    return object != nullptr ? object : runtime.PersistentScene().FindByPath(path);
}

// Height is left out, so an object whose origin sits above or below the player's can still be
// reached.
float GroundDistance(engine::Vector3 from, engine::Vector3 to) {
    return glm::length(engine::Vector2(to.x - from.x, to.z - from.z));
}

bool Compare(int64_t found, ScenarioCompare compare, int64_t wanted) {
    switch (compare) {
        case ScenarioCompare::Equal:
            return found == wanted;
        case ScenarioCompare::NotEqual:
            return found != wanted;
        case ScenarioCompare::Less:
            return found < wanted;
        case ScenarioCompare::LessOrEqual:
            return found <= wanted;
        case ScenarioCompare::Greater:
            return found > wanted;
        case ScenarioCompare::GreaterOrEqual:
            return found >= wanted;
    }
    // Reached only by a value outside the enum.
    return false;
}

std::string SceneList() {
    const engine::SceneSource* source = engine::Runtime::Current().GetSceneSource();
    std::string names;
    // Gives text such as "0 A, 1 B" for error messages, and an empty string when there is no scene
    // source.
    for (int index = 0; source != nullptr && index < source->SceneCount(); ++index) {
        names += (index > 0 ? ", " : "") + std::to_string(index) + " " + source->SceneName(index);
    }
    return names;
}

// The build index `step` names; -1 when the build has no such scene.
int ResolveScene(const ScenarioStep& step) {
    const engine::SceneSource* source = engine::Runtime::Current().GetSceneSource();
    if (source == nullptr) {
        return -1;
    }
    // An index given by the step wins over a name. One past the end gives -1 and does not fall
    // back to the name.
    if (step.sceneIndex >= 0) {
        return step.sceneIndex < source->SceneCount() ? step.sceneIndex : -1;
    }
    // The first scene of that name wins if two share it.
    for (int index = 0; index < source->SceneCount(); ++index) {
        if (source->SceneName(index) == step.target) {
            return index;
        }
    }
    return -1;
}

}  // namespace

std::unique_ptr<ScenarioRunner> ScenarioRunner::Load(const std::string& path, std::string& error) {
    ScenarioParse parsed = LoadScenario(path);
    // On failure the caller gets null and the parser's message; on success error is left
    // untouched.
    if (!parsed.script) {
        error = parsed.error;
        return nullptr;
    }
    return std::make_unique<ScenarioRunner>(std::move(*parsed.script));
}

ScenarioRunner::ScenarioRunner(ScenarioScript script) : script(std::move(script)) {}

ScenarioRunner::~ScenarioRunner() {
    // Ends a touch that a walk or hold may still have down when the runner is destroyed halfway
    // through a step.
    finger.LetGo();
}

bool ScenarioRunner::Prepare(std::string& error) {
    error.clear();
    // Collects a message for each bad load step, one per line, instead of stopping at the first,
    // so the writer can correct them together.
    for (const ScenarioStep& step : script.steps) {
        if (step.kind == ScenarioStepKind::Load && ResolveScene(step) < 0) {
            error += (error.empty() ? "" : "\n") + script.file + ":" + std::to_string(step.line) +
                     ": the build has no scene '" + step.target + "': it lists " + SceneList() +
                     ".";
        }
    }
    // Returns before the debug buttons are switched on, so a rejected script does not change the
    // input settings.
    if (!error.empty()) {
        return false;
    }
    if (script.usesDebug) {
        // The script asks for the cheat itself, so its writer need not remember --debug.
        engine::Input::EnableDebugButtons(true);
        engine::Log::Info("Scenario " + script.file + ": debug cheats on, as a step uses them.");
    }
    return true;
}

std::string ScenarioRunner::Summary() const {
    if (!finished) {
        return "scenario " + script.file + ": not finished";
    }
    // An empty failure on a finished run is what marks it as passed.
    if (!failure.empty()) {
        return "scenario failed: " + failure;
    }
    return "scenario " + script.file + ": passed, " + std::to_string(script.steps.size()) +
           " steps";
}

double ScenarioRunner::Elapsed() const {
    // Measured from the start BeforeFrame noted for the current step, so it means something only
    // once that step has begun.
    return engine::Time::Now() - stepStartedAt;
}

ScenarioRunner::Outcome ScenarioRunner::Fail(const ScenarioStep& step, const std::string& why) {
    // Only notes the message and hands back the outcome; BeforeFrame ends the run when it sees
    // Failed.
    failure = script.file + ":" + std::to_string(step.line) + ": " + why;
    return Outcome::Failed;
}

void ScenarioRunner::RanOutOfTime(const std::string& limit) {
    // A result already reached stands, so a limit that strikes after the end does not turn a pass
    // into a failure.
    if (finished) {
        return;
    }
    finger.LetGo();
    finished = true;
    const int line = next < script.steps.size() ? script.steps[next].line : 0;
    failure = script.file + ":" + std::to_string(line) + ": the run ended (" + limit +
              ") before this step was done.";
}

void ScenarioRunner::BeforeFrame() {
    if (finished) {
        return;
    }
    // Adverts come before the settle count, so frames spent behind one do not use up the frames a
    // tap needs to take effect.
    if (AnswerAdverts()) {
        return;  // game time stands still behind an advert, so no step loses time to it
    }
    if (settleFrames > 0) {
        --settleFrames;
        return;
    }
    // Steps that finish at once are run one after another within the same frame. The loop leaves
    // the frame when a step is still running, has failed or asks for settle frames.
    while (next < script.steps.size()) {
        const ScenarioStep& step = script.steps[next];
        // Runs once per step, before its first call to Run. The values of -1 tell Walk that it has
        // no plan yet and Load that it has not started loading, and the huge nearest lets the
        // first measured distance count as progress.
        if (!stepStarted) {
            stepStarted = true;
            stepStartedAt = engine::Time::Now();
            plannedAt = -1.0;
            nearest = std::numeric_limits<float>::max();
            nearestAt = stepStartedAt;
            loadIndex = -1;
        }
        const Outcome outcome = Run(step);
        // The finger is not lifted here, so a joystick push lasts from frame to frame while its
        // step goes on.
        if (outcome == Outcome::Running) {
            return;
        }
        // Clears what the step left behind before the next one starts, on success and on failure
        // alike, so no push or path leaks into another step.
        finger.LetGo();
        steering.Clear();
        stepStarted = false;
        if (outcome == Outcome::Failed) {
            finished = true;
            return;
        }
        ++next;
        // The frame just starting counts as the first settle frame. With a count of 3, this frame
        // and the next two pass without a step, and the next step starts in the one after.
        if (settleFrames > 0) {
            --settleFrames;
            return;
        }
    }
    finished = true;
}

void ScenarioRunner::AfterFrame() {
    // Observed after the frame, so conditions checked before the next frame already include what
    // happened in this one.
    tally.Observe(engine::Time::Now());
}

bool ScenarioRunner::AnswerAdverts() {
    engine::ads::AdOverlay& overlay = engine::ads::AdOverlay::Get();
    if (overlay.IsShowing()) {
        finger.LetGo();
        // The advert is closed only once it allows it, has been watched to the end if it asks for
        // watching, and has its button on screen. Until then the frame is still reported as taken,
        // which holds the script back.
        if (overlay.CanClose() && (overlay.WatchSeconds() <= 0.0f || overlay.WatchedToEnd()) &&
            BotFinger::IsShown(AdReflex::CloseButtonPath)) {
            finger.Tap(AdReflex::CloseButtonPath);
        }
        return true;
    }
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return false;
    }
    // One offer is declined per frame; if both are open, the second gets its turn on a later
    // frame.
    for (engine::SceneObject* offer :
         {manager->loadingPopupreward.Get(), manager->rewardLoadingBox.Get()}) {
        if (offer != nullptr && offer->ActiveInHierarchy()) {
            // A reward would change the balance under the script's expectations.
            finger.LetGo();
            finger.Tap(offer->Path() + "/Window/NoThanks");
            return true;
        }
    }
    return false;
}

ScenarioRunner::Outcome ScenarioRunner::Run(const ScenarioStep& step) {
    switch (step.kind) {
        case ScenarioStepKind::Walk:
            return Walk(step);
        case ScenarioStepKind::Hold:
            return Hold(step);
        case ScenarioStepKind::Tap:
            if (!finger.Tap(step.target)) {
                return Fail(step, "cannot tap '" + step.target +
                                      "': it is not on the screen, or something covers it.");
            }
            settleFrames = SettleFrames;
            return Outcome::Done;
        case ScenarioStepKind::Press:
            engine::Input::PressScriptedButton(step.target);
            settleFrames = SettleFrames;
            return Outcome::Done;
        case ScenarioStepKind::Wait:
            // The small allowance absorbs rounding in summed frame times: ten steps of 0.1 add up
            // to just under 1.0 and must still complete a wait of 1 second.
            return Elapsed() + 1e-9 >= step.seconds ? Outcome::Done : Outcome::Running;
        case ScenarioStepKind::Money:
            return SetMoney(step);
        case ScenarioStepKind::Load:
            return Load(step);
        case ScenarioStepKind::WaitUntil:
        case ScenarioStepKind::Expect: {
            std::string found;
            std::string error;
            // Both kinds read the condition the same way. They differ when it does not hold:
            // Expect fails at once, while WaitUntil asks again each frame until its time is up.
            if (Holds(step.condition, found, error)) {
                return Outcome::Done;
            }
            // A condition that cannot be read, such as a count of an object that does not exist,
            // fails the step right away, even when it was told to wait.
            if (!error.empty()) {
                return Fail(step, error);
            }
            if (step.kind == ScenarioStepKind::Expect) {
                return Fail(step,
                            "expected " + step.condition.Describe() + ", found " + found + ".");
            }
            if (Elapsed() + 1e-9 >= step.seconds) {
                char seconds[32];
                // The %g format keeps the message short, giving 2.5 where std::to_string would
                // give 2.500000.
                std::snprintf(seconds, sizeof seconds, "%g", step.seconds);
                return Fail(step, "waited " + std::string(seconds) + " s for " +
                                      step.condition.Describe() + "; found " + found + ".");
            }
            return Outcome::Running;
        }
    }
    return Fail(step, "unknown step.");
}

ScenarioRunner::Outcome ScenarioRunner::Walk(const ScenarioStep& step) {
    const engine::SceneObject* object = FindObject(step.target);
    if (object == nullptr) {
        return Fail(step, "no object '" + step.target + "' in the scene " +
                              engine::Runtime::Current().ActiveScene().Name() + ".");
    }
    const PlayerController* player = PlayerController::instance();
    if (player == nullptr) {
        return Fail(step, "the scene has no player to walk.");
    }
    // Read anew each frame, so a walk follows an object that moves.
    const engine::Vector3 goal = object->GetTransform().Position();
    const engine::Vector3 at = player->GetTransform().Position();
    const float distance = GroundDistance(at, goal);
    const double now = engine::Time::Now();
    // A zone (a pile, a pay point, a working spot) is reached once it holds the player, as
    // it then acts on them; other objects once the player is at them. A zone that just moved
    // away (the pay point after a purchase) may not have let go of the player yet.
    const Interactable* zone = object->GetComponent<Interactable>();
    // For a zone, holding the player is not enough: the distance must be within NearEnough as
    // well, which rules out a zone that has moved off but not yet released them. Other objects go
    // by distance alone.
    if (zone != nullptr ? zone->player() != nullptr && distance <= NearEnough
                        : distance <= ArriveRadius) {
        return Outcome::Done;
    }
    // Only a gain of more than ProgressStep over the best distance so far restarts the clock.
    // Jitter against a wall therefore does not, and the branch below can settle for being near
    // enough.
    if (distance < nearest - ProgressStep) {
        nearest = distance;
        nearestAt = now;
    } else if (zone == nullptr && now - nearestAt >= NoProgressSeconds && nearest <= NearEnough) {
        return Outcome::Done;  // as near as the floor lets the player get
    }
    if (Elapsed() >= step.seconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", step.seconds);
        return Fail(step, "the player did not reach '" + step.target + "' within " + seconds +
                              " s (still " + std::to_string(distance) + " units away).");
    }
    // Plans on the first frame and then again every ReplanSeconds, which picks up a moved object
    // or a player pushed off the path without a path query each frame.
    if (plannedAt < 0.0 || now - plannedAt >= ReplanSeconds) {
        plannedAt = now;
        std::vector<engine::Vector3> corners;
        if (!engine::Runtime::Current().GetService<engine::Navigation>().FindPath(at, goal,
                                                                                  corners)) {
            corners = {at, goal};  // no mesh or no path: straight on, and let the limit judge
        }
        steering.SetPath(std::move(corners));
    }
    engine::Vector3 walk = steering.Steer(at, ArriveRadius);
    // Steer returns zero once the player is at the end of the path, so without this the player
    // would stop short wherever the mesh does not reach the object itself.
    if (steering.Arrived(at, ArriveRadius)) {
        // The mesh ends short of the object: step on toward it.
        walk = engine::Vector3(goal.x - at.x, 0.0f, goal.z - at.z) / distance;
    }
    // The walk is a world direction and the joystick works in screen terms, so it is turned by the
    // camera's yaw first.
    if (!finger.Steer(JoystickForWalk(walk, AutoplayBot::JoystickYaw))) {
        return Fail(step, "the screen has no free spot for the joystick.");
    }
    return Outcome::Running;
}

ScenarioRunner::Outcome ScenarioRunner::Hold(const ScenarioStep& step) {
    // Tested before steering, so a hold of 0 seconds ends without touching the joystick.
    if (Elapsed() + 1e-9 >= step.seconds) {
        return Outcome::Done;
    }
    // The direction is already a joystick push and goes to the finger as it is, unlike in Walk,
    // where a world direction has to be turned.
    if (!finger.Steer(step.direction)) {
        return Fail(step, "the screen has no free spot for the joystick.");
    }
    return Outcome::Running;
}

ScenarioRunner::Outcome ScenarioRunner::SetMoney(const ScenarioStep& step) {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return Fail(step, "no restaurant is running, so there is no balance to set.");
    }
    // The debug cheat's own path: a change of the balance, then a save.
    const int64_t wanted = std::min<int64_t>(step.amount, MaxMoney);
    // AdjustMoney takes a 32-bit change, so a larger one is made in parts, with the balance read
    // again after each. A rise of 5,000,000,000 would take two changes of 2,147,483,647 and one of
    // 705,032,706.
    for (int64_t change = wanted - manager->GetMoney(); change != 0;
         change = wanted - manager->GetMoney()) {
        const int64_t limit = std::numeric_limits<int32_t>::max();
        manager->AdjustMoney(static_cast<int32_t>(std::clamp(change, -limit, limit)));
    }
    // Saved once, after the last part, so the record gets the final balance and not a step on the
    // way.
    manager->SaveRecord();
    settleFrames = SettleFrames;
    return Outcome::Done;
}

ScenarioRunner::Outcome ScenarioRunner::Load(const ScenarioStep& step) {
    engine::Runtime& runtime = engine::Runtime::Current();
    // The first call starts the load and keeps the index; later calls for the same step find it
    // set and only wait.
    if (loadIndex < 0) {
        loadIndex = ResolveScene(step);
        if (loadIndex < 0) {
            return Fail(step, "the build has no scene '" + step.target + "'.");
        }
        RestaurantManager* manager = RestaurantManager::Instance();
        // The restaurant's own way is used only to go from a running restaurant to a different
        // scene with an index above 0. Scene 0, a reload of the current scene, or a start without
        // a restaurant goes straight to the runtime.
        if (manager != nullptr && loadIndex > 0 &&
            loadIndex != runtime.ActiveScene().BuildIndex()) {
            manager->LoadRestaurant(loadIndex);  // the game's own way: cover, save, load
        } else {
            runtime.LoadScene(loadIndex);  // the loading scene, or the scene shown again
        }
        return Outcome::Running;
    }
    // The index alone is not enough: on a reload it matches from the start, so the pending load
    // has to be over too. Input must also be free again, or the next step's tap could be lost.
    if (runtime.ActiveScene().BuildIndex() == loadIndex && runtime.PendingSceneLoad() < 0 &&
        !engine::Input::IsBlocked()) {
        settleFrames = SettleFrames;
        return Outcome::Done;
    }
    if (Elapsed() >= LoadSeconds) {
        return Fail(step, "the scene '" + step.target + "' was not running within " +
                              std::to_string(static_cast<int>(LoadSeconds)) + " s.");
    }
    return Outcome::Running;
}

// Reports in three ways: the return value says whether the condition holds, found holds the value
// for a failure message, and error is set only when the condition cannot be read at all.
bool ScenarioRunner::Holds(const ScenarioCondition& condition, std::string& found,
                           std::string& error) const {
    engine::Runtime& runtime = engine::Runtime::Current();
    RestaurantManager* manager = RestaurantManager::Instance();
    const bool needsRestaurant = condition.subject == ScenarioSubject::Money ||
                                 condition.subject == ScenarioSubject::Purchases ||
                                 condition.subject == ScenarioSubject::Upgrade;
    // Checked before the switch, because the money, purchases and upgrade cases use the manager
    // without a null test.
    if (needsRestaurant && manager == nullptr) {
        error = "no restaurant is running (the scene is " + runtime.ActiveScene().Name() +
                "), so '" + condition.Describe() + "' cannot be read.";
        return false;
    }
    int64_t value = 0;
    switch (condition.subject) {
        case ScenarioSubject::Log:
            // Set ahead of the search as the text for a miss; when a line matches, the caller does
            // not use it.
            found = "no such line";
            return std::any_of(log.Lines().begin(), log.Lines().end(),
                               [&](const engine::LogLine& line) {
                                   return line.text.find(condition.text) != std::string::npos;
                               });
        case ScenarioSubject::Scene: {
            found = runtime.ActiveScene().Name();
            const bool same = found == condition.text;
            // Names can only be equal or not, so a comparison other than Equal is read as
            // NotEqual.
            return condition.compare == ScenarioCompare::Equal ? same : !same;
        }
        case ScenarioSubject::Money:
            value = manager->GetMoney();
            break;
        case ScenarioSubject::Purchases:
            value = manager->unlockCount();
            break;
        case ScenarioSubject::Upgrade: {
            const auto& names = UpgradeNames();
            // The position in the name list is cast to the enum, so the list has to keep the
            // enum's order and the argument has to be one of its names.
            const auto at = std::find(names.begin(), names.end(), condition.argument);
            value = manager->GetUpgradeLevel(static_cast<Upgrade>(at - names.begin()));
            break;
        }
        case ScenarioSubject::Served:
            value = tally.Served();
            break;
        case ScenarioSubject::Customers:
            value = tally.Customers();
            break;
        case ScenarioSubject::Carrying: {
            const PlayerController* player = PlayerController::instance();
            const WobblingStack* stack = player != nullptr ? player->Stack() : nullptr;
            // A scene without a player, or a player without a stack, counts as carrying 0 and is
            // not an error.
            value = stack != nullptr ? stack->Count() : 0;
            break;
        }
        case ScenarioSubject::Count:
        case ScenarioSubject::Active: {
            const engine::SceneObject* object = FindObject(condition.argument);
            if (object == nullptr) {
                error = "no object '" + condition.argument + "' in the scene " +
                        runtime.ActiveScene().Name() + ".";
                return false;
            }
            // Compared as 1 or 0 but reported as a word, hence its own return before the number is
            // written to found below.
            if (condition.subject == ScenarioSubject::Active) {
                value = object->ActiveInHierarchy() ? 1 : 0;
                found = value != 0 ? "true" : "false";
                return Compare(value, condition.compare, condition.value);
            }
            // The first kind of holder found decides, with the money pile tried first because its
            // hidden money belongs to the count: 12 shown and 30 hidden read as 42.
            if (const auto* money = object->GetComponent<MoneyPile>()) {
                value = money->Count() + money->HiddenMoney();
            } else if (const auto* pile = object->GetComponent<ObjectPile>()) {
                value = pile->Count();
            } else if (const auto* stack = object->GetComponent<ObjectStack>()) {
                value = stack->Count();
            } else if (const auto* carried = object->GetComponent<WobblingStack>()) {
                value = carried->Count();
            } else {
                error = "'" + condition.argument +
                        "' holds no pile or stack to count: name its pile, stack or money pile.";
                return false;
            }
            break;
        }
    }
    // Shared end of the numeric subjects: the value is written out for the message and then
    // compared.
    found = std::to_string(value);
    return Compare(value, condition.compare, condition.value);
}

}  // namespace game
