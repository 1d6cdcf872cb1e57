#include "game/autoplay/DeliverFoodChore.h"

#include "engine/core/SceneObject.h"
#include "game/stations/PackingTable.h"

namespace game {

namespace {

constexpr float DeliverWorth = 60.0f;
// Items pass one per interval (a twentieth of a second); this long with no change is the end.
constexpr double SettleSeconds = 0.5;

}  // namespace

int DeliverFoodChore::RoomOnCounters(const RestaurantManager& manager, ObjectStack** best) {
    int most = 0;
    if (best != nullptr) {
        *best = nullptr;
    }
    for (const engine::Ref<ObjectStack>& stack : manager.FoodStacks()) {
        if (stack.Get() == nullptr || !stack->Owner().ActiveInHierarchy() ||
            stack->Owner().GetComponentInParent<PackingTable>() != nullptr) {
            continue;  // the packing table is fed by its own chore, once counters are stocked
        }
        const int room = stack->MaxStack - stack->Count();
        if (room > most) {
            most = room;
            if (best != nullptr) {
                *best = stack.Get();
            }
        }
    }
    return most;
}

float DeliverFoodChore::Worth(const ChoreContext& context) const {
    const WobblingStack* carried = context.player.Stack();
    if (carried == nullptr || carried->GetStackType() != StackType::Food || carried->Count() == 0) {
        return 0.0f;
    }
    return RoomOnCounters(context.manager) > 0 ? DeliverWorth : 0.0f;
}

void DeliverFoodChore::Begin(const ChoreContext& context) {
    ObjectStack* best = nullptr;
    RoomOnCounters(context.manager, &best);
    target = best;
    settledSince = -1.0;
    lastHeight = -1;
}

bool DeliverFoodChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool DeliverFoodChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState DeliverFoodChore::Work(ChoreContext& context) {
    const WobblingStack* carried = context.player.Stack();
    if (target.Get() == nullptr || carried == nullptr || carried->Height() == 0 ||
        target->player() == nullptr) {
        return ChoreState::Done;
    }
    if (carried->Height() != lastHeight) {
        lastHeight = carried->Height();
        settledSince = context.now;
    }
    return target->IsFull() && context.now - settledSince >= SettleSeconds ? ChoreState::Done
                                                                           : ChoreState::Working;
}

}  // namespace game
