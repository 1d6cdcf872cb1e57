/*
 * Drives an employee that picks its own chores. While currentActivity is None, each Update lets
 * HandleActivity either unload what is still carried or draw one of three chores at random; the
 * chosen method finds a source and a destination and hands them to Begin, which starts RunChore.
 * That routine walks, loads, walks and unloads over many frames, and sets currentActivity back to
 * None when it ends. Two clocks watch for stalls: choreProgressAt decides when the current chore
 * is given up, and progressAt measures a stall that can span several chores in a row.
 */
#include "game/people/EmployeeController.h"

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "game/carrying/CarryingHands.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/TrashBin.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(EmployeeController);

namespace {
constexpr float MovingSpeedSquared = 0.1f;  // (world units per second)^2: walking animation
// Five levels add 0.5 world units per second to baseSpeed.
constexpr float SpeedPerLevel = 0.1f;       // world units per second per EmployeeSpeed level
constexpr float ItemInterval = 0.03f;       // seconds per item loaded or unloaded
constexpr float SettleSeconds = 0.5f;       // after loading and after unloading
// Keeps tiny changes in the remaining distance from passing as progress and hiding a stall.
constexpr float ProgressStep = 0.05f;       // world units nearer the goal that count as progress
// Seconds idle after a chore was given up within which the next chore continues its stall.
constexpr double StallChainGap = 1.0;

// Null counts as not shown, so callers can pass the result of Get() and, when this returns true,
// use the pointer without another test.
bool IsShown(const engine::Behaviour* behaviour) {
    return behaviour != nullptr && behaviour->Owner().ActiveInHierarchy();
}

// Returns null for an empty list. Range includes both ends, so three candidates draw an index from
// 0 to 2.
template <class T>
T* PickAtRandom(const std::vector<T*>& candidates) {
    if (candidates.empty()) {
        return nullptr;
    }
    const int last = static_cast<int>(candidates.size()) - 1;
    return candidates[static_cast<size_t>(engine::Random::Shared().Range(0, last))];
}
}  // namespace

void EmployeeController::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("baseSpeed", baseSpeed);
    fields.Field("baseCapacity", baseCapacity);
    fields.Field("stack", stack);
    fields.Field("leftHandTarget", leftHandTarget);
    fields.Field("rightHandTarget", rightHandTarget);
    fields.Field("giveUpSeconds", giveUpSeconds);
}

void EmployeeController::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (!(baseSpeed > 0.0f)) {
        context.Error("baseSpeed", "an employee must walk: set a speed above 0");
    }
    if (baseCapacity < 1) {
        context.Error("baseCapacity", "an employee carries at least 1 item: set 1 or more");
    }
    if (!(giveUpSeconds > 0.0f)) {
        context.Error("giveUpSeconds", "set the seconds a stalled chore waits, above 0");
    }
    context.Require("stack", stack.Get() != nullptr,
                    "name the WobblingStack the employee carries items on");
    if (Owner().GetComponent<engine::NavAgent>() == nullptr) {
        context.Error("stack", "an employee walks on a NavAgent: add one to its object");
    }
}

void EmployeeController::Awake() {
    animator = Owner().GetComponent<engine::Animator>();
    agent = Owner().GetComponent<engine::NavAgent>();
}

void EmployeeController::Start() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUpgrade.Subscribe(*this, [this] { UpdateStats(); });
    }
    // Reads the current levels once now; the subscription covers only later upgrades.
    UpdateStats();
}

void EmployeeController::Update() {
    engine::NavAgent* walker = agent.Get();
    if (walker != nullptr) {
        if (engine::Animator* body = animator.Get()) {
            const bool moving = engine::Vec3::SqrMagnitude(walker->Velocity()) > MovingSpeedSquared;
            body->SetBool("IsMoving", moving);
        }
    }
    HandleActivity();
}

void EmployeeController::OnDisable() {
    // Its chore routine ends with it: idle, it draws a new one when shown again.
    currentActivity = StackType::None;
}

void EmployeeController::OnAnimatorIK(int) {
    HoldCarriedStack(IK_Weight, stack.Get(), animator.Get(), leftHandTarget, rightHandTarget);
}

void EmployeeController::OnAnimationEvent(std::string_view name, float) {
    if (name == "Footstep") {
        OnStep();
    }
}

// Computes both values from the base each time instead of adding to the old ones, so repeated
// calls do not pile up. Without a manager the levels count as 0. RunChore reads capacity before
// each item, so an upgrade takes effect even while loading.
void EmployeeController::UpdateStats() {
    RestaurantManager* manager = RestaurantManager::Instance();
    const int32_t speedLevel = manager ? manager->GetUpgradeLevel(Upgrade::EmployeeSpeed) : 0;
    const int32_t capacityLevel = manager ? manager->GetUpgradeLevel(Upgrade::EmployeeCapacity) : 0;
    if (engine::NavAgent* walker = agent.Get()) {
        walker->SetSpeed(baseSpeed + static_cast<float>(speedLevel) * SpeedPerLevel);
    }
    capacity = baseCapacity + capacityLevel;
}

// Covers the short pause between chores as well. With the last progress at 10 s and the chore
// given up at 18 s, it returns 8.5 at 18.5 s, but 0 at 19.5 s if no new chore has begun, because
// the gap is then over one second.
double EmployeeController::SecondsWithoutProgress() const {
    const double now = engine::Time::Now();
    if (currentActivity == StackType::None && !InStallChain(now)) {
        return 0.0;
    }
    return now - progressAt;
}

bool EmployeeController::InStallChain(double now) const {
    return gaveUp && now - endedAt <= StallChainGap;
}

// ---- Choosing a chore -----------------------------------------------------------------------

void EmployeeController::HandleActivity() {
    // Allows one chore at a time, and none while the object is hidden.
    if (currentActivity != StackType::None || !Owner().ActiveInHierarchy()) {
        return;
    }
    const WobblingStack* carried = stack.Get();
    // Height rather than Count, so items still in the air also keep a new chore from starting.
    if (carried != nullptr && carried->Height() > 0) {
        UnloadLeftovers();  // never load a second kind on top
        return;
    }
    // A draw that finds no work leaves currentActivity at None, so the next frame simply draws
    // again.
    switch (engine::Random::Shared().Range(0, 2)) {
        case 0:
            CleanTable();
            break;
        case 1:
            RefillFood();
            break;
        default:
            RefillPackage();
            break;
    }
}

bool EmployeeController::CleanTable() {
    currentActivity = StackType::Trash;
    RestaurantManager* manager = RestaurantManager::Instance();
    std::vector<ObjectPile*> piles;
    if (manager != nullptr) {
        for (const engine::Ref<ObjectPile>& pile : manager->TrashPiles()) {
            if (pile.Get() != nullptr && pile->Count() > 0) {
                piles.push_back(pile.Get());
            }
        }
    }
    if (piles.empty()) {
        currentActivity = StackType::None;
        return false;
    }
    // Piles can only have been found through a manager, so the pointer is known to be set here.
    // Testing the bin after the piles also means the warning appears only when there is trash to
    // take away.
    if (manager->TrashBin() == nullptr) {
        WarnOnce(warnedNoBin, "the restaurant has no TrashBin, so tables are left as they are");
        currentActivity = StackType::None;
        return false;
    }
    // The empty destination tells RunChore to carry the load to the bin.
    return Begin({StackType::Trash, engine::Ref<ObjectPile>(PickAtRandom(piles)), {}});
}

bool EmployeeController::RefillFood() {
    currentActivity = StackType::Food;
    RestaurantManager* manager = RestaurantManager::Instance();
    ObjectStack* destination = FreeStack(StackType::Food);
    std::vector<ObjectPile*> piles;
    if (destination != nullptr) {
        // FreeStack returns null without a manager, so a destination proves that there is one.
        for (const engine::Ref<ObjectPile>& pile : manager->FoodPiles()) {
            if (pile.Get() != nullptr && pile->Count() > 0) {
                piles.push_back(pile.Get());
            }
        }
    }
    if (piles.empty()) {
        currentActivity = StackType::None;
        return false;
    }
    return Begin({StackType::Food, engine::Ref<ObjectPile>(PickAtRandom(piles)),
                  engine::Ref<ObjectStack>(destination)});
}

bool EmployeeController::RefillPackage() {
    currentActivity = StackType::Package;
    RestaurantManager* manager = RestaurantManager::Instance();
    ObjectStack* destination = FreeStack(StackType::Package);
    ObjectPile* pile = destination != nullptr ? manager->PackagePile() : nullptr;
    if (!IsShown(pile) || pile->Count() <= 0) {
        currentActivity = StackType::None;
        return false;
    }
    return Begin(
        {StackType::Package, engine::Ref<ObjectPile>(pile), engine::Ref<ObjectStack>(destination)});
}

// Expects a stack with something on it, which HandleActivity has checked. The chores begun here
// have no source, so RunChore skips loading and goes straight to the destination.
bool EmployeeController::UnloadLeftovers() {
    const StackType kind = stack->GetStackType();
    currentActivity = kind;
    if (kind != StackType::Trash) {
        if (ObjectStack* destination = FreeStack(kind)) {
            return Begin({kind, {}, engine::Ref<ObjectStack>(destination)});
        }
    }
    // Nowhere takes it now. Food is kept until a stack has room, unless a table waits to be
    // cleaned: a customer waiting for a seat may hold the counter full until then, so the
    // food goes to the bin rather than lock the restaurant.
    RestaurantManager* manager = RestaurantManager::Instance();
    if (kind != StackType::Trash && !TrashWaits()) {
        currentActivity = StackType::None;
        return false;
    }
    if (manager == nullptr || manager->TrashBin() == nullptr) {
        WarnOnce(warnedNoBin, "the restaurant has no TrashBin for what it still carries");
        currentActivity = StackType::None;
        return false;
    }
    // Keeps the carried kind but names no destination, so even food or packages end in the bin.
    return Begin({kind, {}, {}});
}

bool EmployeeController::TrashWaits() {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return false;
    }
    for (const engine::Ref<ObjectPile>& pile : manager->TrashPiles()) {
        if (IsShown(pile.Get()) && pile->Count() > 0) {
            return true;
        }
    }
    return false;
}

// Nothing is reserved: others may fill the stack before this employee gets there, and the
// unloading loop in RunChore then waits for room. Food stacks are drawn at random among those with
// space, while packages have a single stack.
ObjectStack* EmployeeController::FreeStack(StackType kind) {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return nullptr;
    }
    if (kind == StackType::Package) {
        ObjectStack* packages = manager->PackageStack();
        return IsShown(packages) && packages->Count() < packages->MaxStack ? packages : nullptr;
    }
    std::vector<ObjectStack*> free;
    for (const engine::Ref<ObjectStack>& each : manager->FoodStacks()) {
        if (IsShown(each.Get()) && each->Count() < each->MaxStack) {
            free.push_back(each.Get());
        }
    }
    return PickAtRandom(free);
}

bool EmployeeController::Begin(Chore chore) {
    currentActivity = chore.kind;
    // Each chore gets its own time to show progress; for the run tally a chore that follows
    // one given up goes on counting the same stall.
    choreProgressAt = engine::Time::Now();
    // Must be asked before gaveUp is cleared below. If a chore made its last progress at 10 s and
    // was given up at 18 s, one begun at 18.1 s sets choreProgressAt to 18.1 and leaves progressAt
    // at 10.
    if (!InStallChain(choreProgressAt)) {
        progressAt = choreProgressAt;
    }
    gaveUp = false;
    StartRoutine(RunChore(std::move(chore)));
    return true;
}

// HandleActivity may meet the same lack every frame, so the flag limits it to one message. The
// callers share one flag, so whichever reason comes first is the one logged.
void EmployeeController::WarnOnce(bool& said, const std::string& what) const {
    if (said) {
        return;
    }
    said = true;
    engine::Log::Warning("EmployeeController on " + Owner().Path() + ": " + what +
                         "; add a TrashBin to the scene.");
}

// ---- Walking --------------------------------------------------------------------------------

void EmployeeController::GoTo(engine::Vector3 point) {
    // Marks that no distance has been read yet. Keeping the last walk's best would hide progress
    // on a longer walk: after a best of 0.5, coming from 10 down to 5 would count for nothing.
    bestRemaining = -1.0f;
    walk.GoTo(agent.Get(), point);
}

// Replaces the old goal with the present position, so the agent does not walk on after its chore
// was dropped.
void EmployeeController::StandStill() {
    GoTo(GetTransform().Position());
}

bool EmployeeController::HasArrived() const {
    return walk.HasArrived(agent.Get());
}

// Called once a frame during a walk; records progress and returns false once the chore has
// stalled. With a best of 4.0, a reading of 3.97 changes nothing and 3.94 counts.
bool EmployeeController::Walking() {
    const engine::NavAgent* walker = agent.Get();
    // Only a walked path says how far is left; the first reading is where the walk starts.
    if (walker != nullptr && !walk.GivenThisFrame() && !walker->PathPending() &&
        walker->HasPath()) {
        const float remaining = walker->RemainingDistance();
        if (bestRemaining < 0.0f) {
            bestRemaining = remaining;
        } else if (remaining < bestRemaining - ProgressStep) {
            // The best moves only with a full step, so slow progress adds up over frames, and
            // walking back and forth does not count again and again.
            bestRemaining = remaining;
            NoteProgress();
        }
    }
    return !Stalled();
}

// Real progress restarts both clocks, which also ends a stall carried over from earlier chores.
void EmployeeController::NoteProgress() {
    progressAt = engine::Time::Now();
    choreProgressAt = progressAt;
}

// Uses the chore's own clock. Measured from progressAt, a chore that follows a given-up one would
// count as stalled from its first frame.
bool EmployeeController::Stalled() const {
    return engine::Time::Now() - choreProgressAt > static_cast<double>(giveUpSeconds);
}

// ---- The chore ------------------------------------------------------------------------------

engine::Routine EmployeeController::RunChore(Chore chore) {
    // Ends the chore; what is still carried stays on the stack for the next one.
    auto end = [this](bool stalled) {
        // RunChore calls this on each way out, since HandleActivity starts nothing new until
        // currentActivity is None. The flag and the time let InStallChain link the next chore to
        // this one.
        gaveUp = stalled;
        endedAt = engine::Time::Now();
        currentActivity = StackType::None;
    };

    if (chore.source) {
        GoTo(chore.source->GetTransform().Position());
        while (!HasArrived()) {
            const ObjectPile* pile = chore.source.Get();
            // Someone else may have emptied the pile on the way. That is a normal end and not a
            // stall, so only a failed walk passes true to the end step below.
            const bool gone = !IsShown(pile) || pile->Count() == 0;
            if (gone || !Walking()) {
                StandStill();
                end(!gone);
                co_return;
            }
            co_await engine::NextFrame();
        }
        // Arriving counts as progress, so the time spent walking is not held against the loading.
        NoteProgress();
        for (;;) {
            ObjectPile* pile = chore.source.Get();
            WobblingStack* carried = stack.Get();
            // Checked again before each item, because the pile can run out or vanish during the
            // waits. Height includes items in flight: with a capacity of 3, one landed and two
            // flying already end the loading.
            if (pile == nullptr || carried == nullptr || pile->Count() <= 0 ||
                carried->Height() >= capacity) {
                break;
            }
            pile->RemoveAndStackObject(*carried);
            NoteProgress();
            co_await engine::WaitForSeconds(ItemInterval);
        }
        co_await engine::WaitForSeconds(SettleSeconds);
    }

    // Fixed for the walk and the unloading, so a counter that disappears on the way ends the chore
    // instead of turning it into a trip to the bin.
    const bool toBin = !chore.destination;
    // Looked up again every time: the bin or the counter may go while the employee walks.
    auto place = [&]() -> engine::Behaviour* {
        if (!toBin) {
            return chore.destination.Get();
        }
        RestaurantManager* manager = RestaurantManager::Instance();
        return manager != nullptr ? manager->TrashBin() : nullptr;
    };
    if (!IsShown(place())) {
        if (toBin) {
            WarnOnce(warnedNoBin, "the trash bin is gone, so what it carries stays with it");
        }
        end(true);
        co_return;
    }
    GoTo(place()->GetTransform().Position());
    while (!HasArrived()) {
        // Unlike an emptied pile, a missing destination counts as giving up, because the employee
        // may still hold its load.
        if (!IsShown(place()) || !Walking()) {
            StandStill();
            end(true);
            co_return;
        }
        co_await engine::NextFrame();
    }
    NoteProgress();

    for (;;) {
        WobblingStack* carried = stack.Get();
        if (carried == nullptr || carried->Height() <= 0) {
            break;
        }
        engine::Behaviour* into = place();
        // Waiting at a full counter records no progress, so the time runs from the last item
        // placed and the chore is given up after giveUpSeconds. This test also guarantees that the
        // pointer used below is set.
        if (!IsShown(into) || Stalled()) {
            end(true);  // a full counter for long, or the place gone
            co_return;
        }
        if (carried->Count() > 0) {
            if (toBin) {
                // The cast holds because, for a bin chore, place() returns only the manager's
                // TrashBin.
                static_cast<TrashBin*>(into)->ThrowToBin(*carried);
                NoteProgress();
            } else if (ObjectStack* destination = chore.destination.Get();
                       destination->Count() < destination->MaxStack) {
                if (engine::SceneObject* item = carried->RemoveFromStack()) {
                    destination->AddToStack(*item);
                }
                NoteProgress();
            }
            // Also paces the waiting: a full counter is looked at again after 0.03 seconds.
            co_await engine::WaitForSeconds(ItemInterval);
        } else {
            co_await engine::NextFrame();  // the last items are still landing
        }
    }
    // currentActivity stays set during this pause, so the next chore is not drawn until it is
    // over.
    co_await engine::WaitForSeconds(SettleSeconds);
    end(false);
}

}  // namespace game
