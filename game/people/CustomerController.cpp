/*
 * Runs a walk-in customer as a set of routines started by calls from the counter and the tables.
 * UpdateQueue sends it to a place in line and, at the head, starts PlaceOrder; FillOrder counts
 * that order down, AssignSeat starts WalkToSeat, and FinishEating starts WalkToExit, which
 * destroys the object. These walks share one NavWalk, so the latest GoTo decides what HasArrived
 * tells the routine waiting on it. CheckEntrance runs beside them, started once on the way in and
 * once on the way out, and handles one doorway each time.
 */
#include "game/people/CustomerController.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/carrying/CarryingHands.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/OrderInfo.h"
#include "game/stations/Seating.h"
#include "game/zones/Door.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CustomerController);

namespace {
// Compared with the squared speed, which saves a square root: 0.1 stands for about 0.32 world
// units per second.
constexpr float MovingSpeedSquared = 0.1f;  // (world units per second)^2: walking animation
constexpr float SeatWait = 0.3f;            // seconds before walking to the seat
// A half turn onto the seat's heading takes 180 / 270, about 0.67 seconds.
constexpr float TurnDegreesPerSecond = 270.0f;
constexpr float FacingTolerance = 0.1f;    // degrees
constexpr float UnloadInterval = 0.05f;    // seconds per item put on the table
constexpr float EntranceRayLength = 0.5f;  // world units
constexpr float EntranceRayHeight = 1.0f;  // world units above the customer's origin
constexpr float DoorOpenSeconds = 1.0f;
}  // namespace

void CustomerController::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("maxOrder", maxOrder);
    fields.Field("stack", stack);
    fields.Field("leftHandTarget", leftHandTarget);
    fields.Field("rightHandTarget", rightHandTarget);
}

void CustomerController::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (maxOrder < 1) {
        context.Error("maxOrder", "a customer orders at least 1 item: set 1 or more");
    }
    context.Require("stack", stack.Get() != nullptr,
                    "name the WobblingStack the customer carries its food on");
    // The agent is found on the object and is no designer field, so the error is filed under
    // "stack".
    if (Owner().GetComponent<engine::NavAgent>() == nullptr) {
        context.Error("stack", "a customer walks on a NavAgent: add one to its object");
    }
}

void CustomerController::Awake() {
    animator = Owner().GetComponent<engine::Animator>();
    agent = Owner().GetComponent<engine::NavAgent>();
    const int layer = engine::Layers::NameToLayer("Entrance");
    // Turns the layer index into the bit mask the raycast takes: index 6 gives 64. A project
    // without the layer gives 0, a mask that selects no layer, instead of a shift by a negative
    // number.
    entranceLayer = layer >= 0 ? (1u << static_cast<uint32_t>(layer)) : 0u;
}

void CustomerController::Start() {
    StartRoutine(CheckEntrance());
}

void CustomerController::Update() {
    engine::NavAgent* walker = agent.Get();
    if (walker == nullptr) {
        return;
    }
    walk.Retry(*walker);
    if (engine::Animator* body = animator.Get()) {
        const engine::Vector3 velocity = walker->Velocity();
        body->SetBool("IsMoving", engine::Vec3::SqrMagnitude(velocity) > MovingSpeedSquared);
    }
}

void CustomerController::OnAnimatorIK(int) {
    HoldCarriedStack(IK_Weight, stack.Get(), animator.Get(), leftHandTarget, rightHandTarget);
}

// ---- Walking --------------------------------------------------------------------------------

void CustomerController::GoTo(engine::Vector3 point) {
    walk.GoTo(agent.Get(), point);
}

bool CustomerController::HasArrived() const {
    return walk.HasArrived(agent.Get());
}

// ---- Calls from the counter and the tables --------------------------------------------------

void CustomerController::UpdateQueue(engine::Transform& queuePoint, bool isFirst) {
    GoTo(queuePoint.Position());
    // The flag is set before the routine starts and stays set, so a repeated call for the head
    // place moves the customer but cannot start a second order.
    if (isFirst && !ordering) {
        ordering = true;
        StartRoutine(PlaceOrder());
    }
}

void CustomerController::FillOrder(engine::SceneObject& food) {
    // Counted down before ShowOrder, so the bubble shows what is still wanted after this item.
    orderCount -= 1;
    if (WobblingStack* carried = stack.Get()) {
        carried->AddToStack(food, StackType::Food);
    }
    ShowOrder();
}

void CustomerController::AssignSeat(engine::Transform& seat) {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        if (OrderInfo* bubble = manager->FoodOrderInfo()) {
            bubble->HideInfo();
        }
    }
    // The routine outlives this call, so it gets a reference it can test after each wait rather
    // than the seat itself.
    StartRoutine(WalkToSeat(engine::ObjectRef(&seat.Owner())));
}

void CustomerController::TriggerEat() {
    if (engine::Animator* body = animator.Get()) {
        body->SetTrigger("Eat");
    }
}

void CustomerController::FinishEating() {
    // The goal must be set before WalkToExit starts, because that routine only waits for
    // HasArrived and names no point of its own.
    GoTo(exitPoint);
    if (engine::Animator* body = animator.Get()) {
        body->SetTrigger("Leave");
    }
    StartRoutine(WalkToExit());
}

void CustomerController::ShowOrder() const {
    RestaurantManager* manager = RestaurantManager::Instance();
    OrderInfo* bubble = manager != nullptr ? manager->FoodOrderInfo() : nullptr;
    if (bubble != nullptr) {
        bubble->ShowInfo(Owner(), orderCount);
    }
}

// ---- Routines -------------------------------------------------------------------------------

engine::Routine CustomerController::PlaceOrder() {
    co_await engine::WaitUntil([this] { return HasArrived(); });
    // Both ends can be drawn: a maxOrder of 5 orders 1 to 5 items. The inner max keeps the upper
    // end from falling below 1.
    orderCount = engine::Random::Shared().Range(1, std::max(1, maxOrder));
    hasOrder = true;
    ShowOrder();
}

engine::Routine CustomerController::WalkToSeat(engine::ObjectRef seat) {
    co_await engine::WaitForSeconds(SeatWait);
    if (seat.Get() == nullptr) {
        co_return;
    }
    GoTo(seat->GetTransform().Position());
    co_await engine::WaitUntil([this] { return HasArrived(); });
    engine::Transform& own = GetTransform();
    // The seat is looked up again each frame, since it may be gone after any wait; the turn then
    // just ends.
    while (engine::SceneObject* place = seat.Get()) {
        const engine::Quaternion facing = place->GetTransform().Rotation();
        if (engine::Quat::Angle(own.Rotation(), facing) <= FacingTolerance) {
            break;
        }
        // Scaled by the frame time, so the turn lasts equally long at any frame rate: at 60 frames
        // per second it is 4.5 degrees a frame, 40 frames for a half turn.
        own.SetRotation(engine::Quat::RotateTowards(
            own.Rotation(), facing, TurnDegreesPerSecond * engine::Time::DeltaTime()));
        co_await engine::NextFrame();
    }
    // Items still flying in belong on the table too: unload until nothing is carried or in
    // the air, not just while something has landed.
    while (WobblingStack* carried = stack.Get()) {
        if (carried->Height() <= 0) {
            break;
        }
        // Height also covers items in the air while Count covers landed ones. With Height 2 and
        // Count 0 there is nothing to take yet, so the loop waits a frame and looks again.
        engine::SceneObject* food = carried->Count() > 0 ? carried->RemoveFromStack() : nullptr;
        if (food == nullptr) {
            co_await engine::NextFrame();
            continue;
        }
        // A seat that went away while unloading still lets the stack empty: the remaining items go
        // to the pool, and the loop can end.
        if (engine::SceneObject* place = seat.Get()) {
            PutFoodOnTable(*place, *food);
        } else if (PoolManager* pool = PoolManager::Instance()) {
            pool->ReturnObject(*food);
        }
        co_await engine::WaitForSeconds(UnloadInterval);
    }
    // Set only after the unloading loop, so whoever reads ReadyToEat does not see a customer that
    // still has food to put down.
    readyToEat = true;
    if (engine::Animator* body = animator.Get()) {
        body->SetTrigger("Sit");
    }
}

void CustomerController::PutFoodOnTable(engine::SceneObject& seat, engine::SceneObject& food) {
    if (Seating* table = seat.GetComponentInParent<Seating>()) {
        table->AddFoodOnTable(food);
        return;
    }
    // Content checking keeps every seat inside its table; a seat given by code may not be.
    // The food goes back to the pool so no item is lost.
    engine::Log::Warning("CustomerController on " + Owner().Path() + ": the seat '" + seat.Path() +
                         "' belongs to no table (Seating); its food goes back to the pool.");
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->ReturnObject(food);
    }
}

engine::Routine CustomerController::WalkToExit() {
    StartRoutine(CheckEntrance());
    // Relies on the exit walk given by FinishEating. HasArrived stays false in the frame a goal is
    // set, so the customer is not removed where it sat.
    co_await engine::WaitUntil([this] { return HasArrived(); });
    engine::Destroy(Owner());
}

engine::Routine CustomerController::CheckEntrance() {
    std::vector<engine::Ref<Door>> doors;
    for (;;) {
        const engine::Transform& own = GetTransform();
        engine::RaycastHit hit;
        // Looks half a unit ahead from one unit above the origin, so the ray follows the way the
        // customer faces. Trigger colliders count as hits, and the routine tries again each frame
        // until one is found.
        if (engine::Physics::Raycast(
                own.Position() + engine::Vector3(0.0f, EntranceRayHeight, 0.0f), own.Forward(),
                EntranceRayLength, hit, entranceLayer, engine::TriggerQuery::Collide) &&
            hit.collider != nullptr) {
            for (Door* door : hit.collider->Owner().GetComponentsInChildren<Door>()) {
                // Kept as references because a door may be destroyed during the wait before
                // closing; each one is tested again before use.
                doors.emplace_back(door);
            }
            break;
        }
        co_await engine::NextFrame();
    }
    for (const auto& entry : doors) {
        if (Door* door = entry.Get()) {
            door->OpenDoor(Owner());
        }
    }
    co_await engine::WaitForSeconds(DoorOpenSeconds);
    for (const auto& entry : doors) {
        if (Door* door = entry.Get()) {
            door->CloseDoor();
        }
    }
}

}  // namespace game
