/*
 * Ranks the shown counter stacks by free places, and this one search gives both the decision and
 * the destination. Worth needs only the number, while Target asks for the stack itself. The
 * inherited Begin calls Target, and the base class handles the walk and the wait.
 */
#include "game/autoplay/DeliverFoodChore.h"

#include "engine/core/SceneObject.h"
#include "game/stations/PackingTable.h"

namespace game {

namespace {

constexpr float DeliverWorth = 60.0f;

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
        // Starting from 0 skips full stacks, and the strict comparison keeps the earlier one on a
        // tie: rooms of 3, 6 and 6 pick the second.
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

ObjectStack* DeliverFoodChore::Target(const RestaurantManager& manager) const {
    ObjectStack* best = nullptr;
    RoomOnCounters(manager, &best);
    return best;
}

}  // namespace game
