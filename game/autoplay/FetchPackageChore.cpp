/*
 * Gathers the packing tables' package piles for FetchFromPileChore and scores the trip by the room
 * left on the package stack.
 */
#include "game/autoplay/FetchPackageChore.h"

#include "game/autoplay/DeliverToStackChore.h"

namespace game {

namespace {

// Between fetching food (50) and delivering: packages waiting hold up no customer.
constexpr float FetchWorth = 52.0f;

}  // namespace

const std::vector<engine::Ref<ObjectPile>>& FetchPackageChore::Piles(
    const RestaurantManager& manager) const {
    // The member is refilled on each call and returned by reference, so a later call changes the
    // list an earlier caller still holds.
    piles.clear();
    for (const engine::Ref<PackingTable>& table : tables.Of(manager)) {
        if (table.Get() != nullptr) {
            piles.emplace_back(table->packagePile);
        }
    }
    return piles;
}

float FetchPackageChore::Worth(const ChoreContext& context) const {
    if (Room(context.player, StackType::Package) <= 0) {
        return 0.0f;
    }
    // Room above 0 already proves that Stack() is not null.
    const int carried = context.player.Stack()->Height();
    if (DeliverToStackChore::RoomOn(context.manager.PackageStack()) <= carried) {
        return 0.0f;
    }
    return FullestPile(context) != nullptr ? FetchWorth : 0.0f;
}

}  // namespace game
