// A walk-in customer on a navigation agent. The counter lines it up and serves it; it walks
// where it is told, orders once it stands at the head of the line, carries its food, puts it
// on the table when it sits, opens the doors it walks through and removes itself at the exit.
// Serving and seating decisions belong to the counter and the tables.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/people/NavWalk.h"

namespace engine {
class Animator;
class NavAgent;
class Transform;
}  // namespace engine

namespace game {

class WobblingStack;

class CustomerController : public engine::Behaviour {
public:
    // Designer fields
    int32_t maxOrder = 5;              // largest order [>= 1]
    engine::Ref<WobblingStack> stack;  // carries the food it is served
    engine::ObjectRef leftHandTarget;  // where the hands hold the tray; may be unset
    engine::ObjectRef rightHandTarget;

    // Set by the counter when it creates the customer: where it walks when leaving.
    engine::Vector3 ExitPoint() const { return exitPoint; }
    void ExitPoint(engine::Vector3 value) { exitPoint = value; }
    bool HasOrder() const { return hasOrder; }         // from the order on; never reset
    int32_t OrderCount() const { return orderCount; }  // food items still wanted
    bool ReadyToEat() const { return readyToEat; }     // seated with its food on the table

    // By the counter: walk to `queuePoint`; `isFirst` (true once, at place 0) orders on arrival.
    void UpdateQueue(engine::Transform& queuePoint, bool isFirst);
    // By the counter while HasOrder and OrderCount > 0: one food item onto its stack.
    void FillOrder(engine::SceneObject& food);
    // By the counter once the order is complete: hides the bubble and walks to `seat`.
    void AssignSeat(engine::Transform& seat);
    // By the tables.
    void TriggerEat();
    void FinishEating();

    // Not arrived while a path is pending, set this frame and not yet walked, or longer than
    // the stopping distance; with a path, arrived only once standing still.
    bool HasArrived() const;

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    // Finds the agent and animator: the counter queues a copy in the same step it makes it.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    void GoTo(engine::Vector3 point);
    void ShowOrder() const;
    engine::Routine CheckEntrance();
    engine::Routine PlaceOrder();
    engine::Routine WalkToSeat(engine::ObjectRef seat);
    engine::Routine WalkToExit();
    // Gives one food item to the table owning `seat`: the nearest Seating on it or above.
    void PutFoodOnTable(engine::SceneObject& seat, engine::SceneObject& food);

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavAgent> agent;
    uint32_t entranceLayer = 0;
    engine::Vector3 exitPoint{0.0f};
    bool hasOrder = false;
    int32_t orderCount = 0;
    bool readyToEat = false;
    bool ordering = false;  // PlaceOrder already started: orders once
    NavWalk walk;           // a failed walk is tried again each frame
    float IK_Weight = 0.0f;
};

}  // namespace game
