/*
 * Scores bringing carried food to a packing table and picks the table. Worth gives its fixed value
 * only when food is in hand, a shown table has room and no counter runs low. Target repeats the
 * EmptiestTableStack search, so it can return null if the room is gone by then.
 */
#include "game/autoplay/FeedPackingTableChore.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace game {

namespace {

// Above delivering food to a counter (60), below clearing trash to the bin.
constexpr float FeedWorth = 62.0f;

}  // namespace

ObjectStack* FeedPackingTableChore::EmptiestTableStack(const RestaurantManager& manager) const {
    ObjectStack* best = nullptr;
    int most = 0;
    for (const engine::Ref<PackingTable>& table : tables.Of(manager)) {
        if (table.Get() == nullptr || !table->Owner().ActiveInHierarchy()) {
            continue;  // not bought yet
        }
        ObjectStack* stack = table->foodStack.Get();
        const int room = RoomOn(stack);
        // Must beat a start of 0, so a full stack is not chosen, and a tie keeps the earlier
        // table: rooms of 0, 4 and 4 give the second.
        if (room > most) {
            most = room;
            best = stack;
        }
    }
    return best;
}

bool FeedPackingTableChore::CountersWellStocked(const RestaurantManager& manager) const {
    const std::vector<engine::Ref<PackingTable>>& packing = tables.Of(manager);
    // Leaves the tables' own stacks out: an empty packing table would otherwise hold back the food
    // it needs.
    const auto isPackingStack = [&packing](const ObjectStack* stack) {
        return std::any_of(packing.begin(), packing.end(), [stack](const auto& table) {
            return table.Get() != nullptr && table->foodStack.Get() == stack;
        });
    };
    for (const engine::Ref<ObjectStack>& entry : manager.FoodStacks()) {
        const ObjectStack* stack = entry.Get();
        if (stack == nullptr || !stack->Owner().ActiveInHierarchy() || isPackingStack(stack)) {
            continue;
        }
        // With a MaxStack of 10 the bar is 5: 4 items fail, 5 pass.
        if (static_cast<float>(stack->Count()) <
            WellStockedShare * static_cast<float>(stack->MaxStack)) {
            return false;
        }
    }
    return true;
}

float FeedPackingTableChore::Worth(const ChoreContext& context) const {
    if (Carried(context.player, StackType::Food) == 0 ||
        EmptiestTableStack(context.manager) == nullptr || !CountersWellStocked(context.manager)) {
        return 0.0f;
    }
    return FeedWorth;
}

ObjectStack* FeedPackingTableChore::Target(const RestaurantManager& manager) const {
    return EmptiestTableStack(manager);
}

}  // namespace game
