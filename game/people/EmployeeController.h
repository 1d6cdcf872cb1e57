// A hired worker on a navigation agent. Whenever it is idle it draws one of three chores:
// carry trash from a table to the bin, food from a machine's pile to a counter, or packages
// from the packing table to the drive-thru. Speed and capacity follow the employee upgrades.
// A chore that makes no progress for giveUpSeconds ends; what is still carried is unloaded by
// the next chore of that kind, or thrown in the bin when nowhere takes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/StackType.h"
#include "game/people/NavWalk.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class ObjectPile;
class ObjectStack;
class WobblingStack;

class EmployeeController : public engine::Behaviour {
public:
    // Designer fields
    float baseSpeed = 2.5f;            // world units per second at upgrade level 0 [> 0]
    int32_t baseCapacity = 3;          // items carried at upgrade level 0 [>= 1]
    engine::Ref<WobblingStack> stack;  // what it carries
    engine::ObjectRef leftHandTarget;  // where the hands hold the tray; may be unset
    engine::ObjectRef rightHandTarget;
    // Game seconds a chore may go without getting nearer its goal or moving an item before it
    // is ended (a full counter, a walk blocked for good) [> 0].
    float giveUpSeconds = 5.0f;

    // The chore under way: Trash (cleaning a table), Food, Package, or None while idle.
    StackType CurrentActivity() const { return currentActivity; }
    int32_t Capacity() const { return capacity; }  // items, 0 until the first UpdateStats
    // Game seconds since the employee's chores last got nearer their goal or moved an item,
    // across chores given up one after another; 0 while idle. The run tally counts employees
    // stalled for long.
    double SecondsWithoutProgress() const;

    // Speed and capacity from the upgrade levels; on start and after every upgrade.
    void UpdateStats();
    // Starts a chore when idle; every frame.
    void HandleActivity();
    // The three chores: each sets CurrentActivity, and back to None at once when it finds no
    // work. True when the chore got under way.
    bool CleanTable();
    bool RefillFood();
    bool RefillPackage();
    // The customers' arrival test: not arrived while a path is pending, set this frame and not
    // yet walked, or longer than the stopping distance; with a path, only once standing still.
    bool HasArrived() const;
    // Footsteps of the walk cycle: employees walk silently.
    void OnStep() {}

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnAnimatorIK(int layerIndex) override;
    void OnAnimationEvent(std::string_view name, float clipWeight) override;

private:
    // The targets of one chore, chosen once at its start. No source: it only unloads what is
    // still carried. No destination stack: the trash bin, looked up when it is needed.
    struct Chore {
        StackType kind = StackType::None;
        engine::Ref<ObjectPile> source;
        engine::Ref<ObjectStack> destination;
    };

    bool Begin(Chore chore);
    // What is left on the stack from an ended chore goes to a place of its kind; trash, or food
    // no stack has room for while a table waits to be cleaned, goes to the bin.
    bool UnloadLeftovers();
    // A food or package stack of `kind` with room, chosen at random; nullptr when none.
    static ObjectStack* FreeStack(StackType kind);
    // Some shown table trash pile holds trash.
    static bool TrashWaits();
    void GoTo(engine::Vector3 point);
    void StandStill();
    // Notes progress of the walk under way; false once it made none for giveUpSeconds.
    bool Walking();
    void NoteProgress();
    bool Stalled() const;
    // The chore given up last ended just before `now`: the next one continues its stall.
    bool InStallChain(double now) const;
    engine::Routine RunChore(Chore chore);
    // Says once per employee that `what` stops its chores, and what to do about it.
    void WarnOnce(bool& said, const std::string& what) const;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavAgent> agent;
    float IK_Weight = 0.0f;
    int32_t capacity = 0;
    StackType currentActivity = StackType::None;
    NavWalk walk;                  // a failed walk stalls the chore
    double progressAt = 0.0;       // game seconds of the last progress, across given-up chores
    double choreProgressAt = 0.0;  // game seconds of the chore's last progress, or its start
    float bestRemaining = 0.0f;    // world units: nearest the walk under way has come
    bool gaveUp = false;           // the last chore ended without progress
    double endedAt = 0.0;          // game seconds the last chore ended
    bool warnedNoBin = false;
};

}  // namespace game
