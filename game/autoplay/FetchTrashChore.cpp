/*
 * Scores a trash trip and supplies the trash piles; FetchFromPileChore runs the trip itself.
 */
#include "game/autoplay/FetchTrashChore.h"

#include "engine/core/SceneObject.h"
#include "game/carrying/TrashBin.h"

namespace game {

namespace {

// Above fetching food: trash on a table keeps customers from sitting there.
constexpr float FetchWorth = 55.0f;

}  // namespace

const std::vector<engine::Ref<ObjectPile>>& FetchTrashChore::Piles(
    const RestaurantManager& manager) const {
    return manager.TrashPiles();
}

TrashBin* FetchTrashChore::ShownBin(const RestaurantManager& manager) {
    TrashBin* bin = manager.TrashBin();
    // A bin that exists but is inactive counts as none, so Worth drops to 0 and the player is not
    // sent for trash they could not drop.
    return bin != nullptr && bin->Owner().ActiveInHierarchy() ? bin : nullptr;
}

float FetchTrashChore::Worth(const ChoreContext& context) const {
    if (Room(context.player, StackType::Trash) <= 0 || ShownBin(context.manager) == nullptr) {
        return 0.0f;
    }
    return FullestPile(context) != nullptr ? FetchWorth : 0.0f;
}

}  // namespace game
