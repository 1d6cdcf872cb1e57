#include "game/people/CarController.h"

#include <algorithm>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/OrderInfo.h"
#include "game/stations/Waypoints.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CarController);

namespace {
constexpr engine::Vector3 PackageLanding{0.0f, 3.0f, 0.0f};  // above the car's origin
constexpr float PackageJumpPower = 5.0f;                     // world units
constexpr float PackageJumpSeconds = 0.5f;
// World units: a move shorter than this has no direction worth turning to.
constexpr float TurnDistance = 1e-4f;

OrderInfo* PackageBubble() {
    RestaurantManager* manager = RestaurantManager::Instance();
    return manager != nullptr ? manager->PackageOrderInfo() : nullptr;
}

void ReturnToPool(engine::SceneObject& item) {
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->ReturnObject(item);
    } else {
        item.SetActive(false);
    }
}
}  // namespace

void CarController::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("movingSpeed", movingSpeed);
    fields.Field("turningSpeed", turningSpeed);
    fields.Field("maxOrder", maxOrder);
}

void CarController::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (!(movingSpeed > 0.0f)) {
        context.Error("movingSpeed", "must be above 0 world units per second");
    }
    if (!(turningSpeed > 0.0f)) {
        context.Error("turningSpeed", "must be above 0");
    }
}

void CarController::OnDestroy() {
    drive.Kill();
    if (OrderInfo* bubble = PackageBubble(); bubble != nullptr && bubble->Displayer() == &Owner()) {
        bubble->HideInfo();
    }
}

// ---- Calls from the drive-thru --------------------------------------------------------------

void CarController::Init(const Waypoints& lane, engine::SceneObject& exit, int slot) {
    waypoints = lane.GetPoints();
    if (waypoints.empty()) {
        // Content checking refuses such a lane; one built in code still gets a car that
        // orders where it stands rather than one that reads past the list.
        engine::Log::Warning("CarController on " + Owner().Path() + ": the lane '" +
                             lane.Owner().Path() +
                             "' has no points; the car stays where it was made.");
        waypoints.push_back(GetTransform().Position());
    }
    exitPoint = &exit;
    queueNumber = std::max(0, slot);
    currentWaypointIndex = LastIndex();
    MoveToNextWayPoint();
}

void CarController::UpdateQueue() {
    if (leaving || queueNumber <= 0) {
        return;
    }
    queueNumber -= 1;
    // A car still driving in keeps heading for the lane point it was going to: the arrival
    // step carries it on point by point. One standing at its slot drives to the next one.
    if (!IsDriving()) {
        currentWaypointIndex = std::min(queueNumber, LastIndex());
    }
    MoveToNextWayPoint();
}

void CarController::FillOrder(engine::SceneObject& package) {
    const engine::Vector3 landing = GetTransform().Position() + PackageLanding;
    engine::Tweens::Kill(package);
    engine::Tweens::Jump(package, landing, PackageJumpPower, 1, PackageJumpSeconds)
        .OnComplete([item = engine::ObjectRef(&package)] {
            if (engine::SceneObject* landed = item.Get()) {
                ReturnToPool(*landed);
            }
        });
    if (!hasOrder || orderCount <= 0) {
        return;  // the drive-thru checks first; the package still lands back in the pool
    }
    orderCount -= 1;
    if (OrderInfo* bubble = PackageBubble()) {
        if (orderCount <= 0) {
            bubble->HideInfo();
        } else {
            bubble->ShowInfo(Owner(), orderCount);
        }
    }
}

void CarController::Leave() {
    leaving = true;
    const engine::SceneObject* exit = exitPoint.Get();
    if (exit == nullptr) {
        engine::Destroy(Owner());  // nowhere to drive to: gone from the window at once
        return;
    }
    Move(exit->GetTransform().Position(), Then::Remove);
}

// ---- Driving --------------------------------------------------------------------------------

void CarController::MoveToNextWayPoint() {
    const int index = std::clamp(currentWaypointIndex, 0, LastIndex());
    Move(waypoints[static_cast<size_t>(index)], Then::ArrivalStep);
}

void CarController::Move(engine::Vector3 targetPoint, Then then) {
    // Killed, not completed: the old move's arrival step would run next to the new one's.
    drive.Kill();
    engine::SceneObject& car = Owner();
    const engine::Transform& own = GetTransform();
    const float distance = engine::Vec3::Distance(own.Position(), targetPoint);
    // Nowhere to look over no distance: keep the heading. The group still completes.
    const engine::Quaternion facing = distance > TurnDistance
                                          ? engine::Quat::LookRotation(targetPoint - own.Position())
                                          : own.Rotation();
    const float moveSeconds = movingSpeed > 0.0f ? distance / movingSpeed : 0.0f;
    const float turnSeconds = turningSpeed > 0.0f ? distance / turningSpeed : 0.0f;
    drive =
        engine::Tweens::CreateSequence()
            .Append(
                engine::Tweens::Move(car, targetPoint, moveSeconds).SetEase(engine::Ease::Linear))
            .Join(engine::Tweens::RotateTo(car, facing, turnSeconds).SetEase(engine::Ease::Linear))
            .OnComplete([self = engine::Ref<CarController>(this), then] {
                if (CarController* controller = self.Get()) {
                    controller->OnMoveComplete(then);
                }
            });
}

void CarController::OnMoveComplete(Then then) {
    if (then == Then::Remove) {
        engine::Destroy(Owner());
        return;
    }
    ArrivalStep();
}

void CarController::ArrivalStep() {
    if (queueNumber < currentWaypointIndex) {
        currentWaypointIndex -= 1;
        MoveToNextWayPoint();
    } else if (queueNumber == 0) {
        PlaceOrder();
    }
}

void CarController::PlaceOrder() {
    if (hasOrder) {
        return;  // orders once: a second roll would change what the window is serving
    }
    orderCount = engine::Random::Shared().Range(1, std::max(1, maxOrder - 1));
    hasOrder = true;
    if (OrderInfo* bubble = PackageBubble()) {
        bubble->ShowInfo(Owner(), orderCount);
    }
}

}  // namespace game
