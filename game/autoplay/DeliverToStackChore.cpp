/*
 * Holds one target stack from Begin on, and waits in its zone while carried items pass over.
 * Subclasses supply the worth and the target. Work runs each frame and uses the carried height as
 * its sign of movement, restarting a timer at each change.
 */
#include "game/autoplay/DeliverToStackChore.h"

#include "engine/core/SceneObject.h"

namespace game {

namespace {

// Items pass one per interval (a twentieth of a second); this long with no change is the end.
constexpr double SettleSeconds = 0.5;

}  // namespace

int DeliverToStackChore::Carried(const PlayerController& player, StackType kind) {
    const WobblingStack* carried = player.Stack();
    return carried != nullptr && carried->GetStackType() == kind ? carried->Count() : 0;
}

int DeliverToStackChore::RoomOn(const ObjectStack* stack) {
    if (stack == nullptr || !stack->Owner().ActiveInHierarchy()) {
        return 0;
    }
    return stack->MaxStack - stack->Count();
}

void DeliverToStackChore::Begin(const ChoreContext& context) {
    target = Target(context.manager);
    settledSince = -1.0;
    // No real height is -1, so the first Work call sees a change and starts the timer at the
    // current time.
    lastHeight = -1;
}

bool DeliverToStackChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool DeliverToStackChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState DeliverToStackChore::Work(ChoreContext& context) {
    const WobblingStack* carried = context.player.Stack();
    if (target.Get() == nullptr || carried == nullptr || carried->Height() == 0 ||
        target->player() == nullptr) {
        return ChoreState::Done;
    }
    if (carried->Height() != lastHeight) {
        lastHeight = carried->Height();
        settledSince = context.now;
    }
    // A full stack alone is not enough: if the height last changed at 12.0, the chore ends from
    // 12.5. While the stack has room, it waits on however long nothing moves.
    return target->IsFull() && context.now - settledSince >= SettleSeconds ? ChoreState::Done
                                                                           : ChoreState::Working;
}

}  // namespace game
