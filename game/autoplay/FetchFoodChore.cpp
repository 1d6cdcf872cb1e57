/*
 * Scores a food trip and names the piles to fetch from; FetchFromPileChore does the walking and
 * waiting.
 */
#include "game/autoplay/FetchFoodChore.h"

#include "game/autoplay/DeliverFoodChore.h"

namespace game {

namespace {

constexpr float FetchWorth = 50.0f;

}  // namespace

const std::vector<engine::Ref<ObjectPile>>& FetchFoodChore::Piles(
    const RestaurantManager& manager) const {
    return manager.FoodPiles();
}

float FetchFoodChore::Worth(const ChoreContext& context) const {
    if (Room(context.player, StackType::Food) <= 0) {
        return 0.0f;
    }
    const int carried = context.player.Stack()->Height();
    // With 3 carried, room for 3 is already spoken for, so it takes 4 to justify fetching more.
    if (DeliverFoodChore::RoomOnCounters(context.manager) <= carried) {
        return 0.0f;
    }
    return FullestPile(context) != nullptr ? FetchWorth : 0.0f;
}

}  // namespace game
