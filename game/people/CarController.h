// A drive-thru car. The drive-thru makes it at the lane's entry and queues it; it drives point
// by point to its slot, moves up when the car ahead leaves, orders packages once it stands at
// the window (slot 0), takes each package with a short jump and drives off to the exit, where
// it removes itself. Every move is one straight move-and-turn tween group, no navigation agent.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

namespace game {

class Waypoints;

class CarController : public engine::Behaviour {
public:
    // Designer fields
    float movingSpeed = 5.0f;    // world units per second [> 0]
    float turningSpeed = 15.0f;  // a move of d units turns over d / turningSpeed seconds [> 0]
    int32_t maxOrder = 5;        // orders 1 to maxOrder - 1 packages; 2 or less orders 1

    // State the drive-thru and the run's tally read
    bool HasOrder() const { return hasOrder; }         // from the order on; never reset
    int32_t OrderCount() const { return orderCount; }  // packages still wanted
    int QueueNumber() const { return queueNumber; }    // its slot: 0 at the window
    // The lane point it drives to or stands at [0, lane points).
    int CurrentWaypointIndex() const { return currentWaypointIndex; }
    bool IsDriving() const { return drive.IsActive(); }
    bool IsLeaving() const { return leaving; }

    // By the drive-thru right after making the car at the lane's entry: copies the lane's
    // points (child 0 at the window), remembers the exit and drives to the lane's last point,
    // then on toward slot `queueNumber` [>= 0].
    void Init(const Waypoints& lane, engine::SceneObject& exitPoint, int queueNumber);
    // By the drive-thru when the car ahead has left: one slot nearer the window.
    void UpdateQueue();
    // By the drive-thru while HasOrder and OrderCount > 0: `package` jumps to a point above
    // the car and goes back to the pool on landing.
    void FillOrder(engine::SceneObject& package);
    // By the drive-thru once the order is complete: drives to the exit and removes itself.
    void Leave();

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void OnDestroy() override;

private:
    enum class Then : uint8_t { ArrivalStep, Remove };

    void MoveToNextWayPoint();
    // One straight move-and-turn toward `targetPoint` from where the car is now; a move still
    // under way is dropped without its completion, so only the latest one runs `then`.
    void Move(engine::Vector3 targetPoint, Then then);
    void OnMoveComplete(Then then);
    void ArrivalStep();
    void PlaceOrder();
    int LastIndex() const { return static_cast<int>(waypoints.size()) - 1; }

    std::vector<engine::Vector3> waypoints;  // world positions, index 0 at the window
    engine::ObjectRef exitPoint;
    int queueNumber = 0;
    int currentWaypointIndex = 0;
    bool hasOrder = false;
    int32_t orderCount = 0;
    bool leaving = false;
    engine::Sequence drive;  // the move under way, if any
};

}  // namespace game
