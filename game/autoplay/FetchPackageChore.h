// Fetches packages from the packing tables' piles: walks onto the fullest and stands there
// until the player carries as much as they can or the pile is empty. Only while the package
// stack (the drive-thru's) can take more than the player already carries: packages have
// nowhere else to go.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/autoplay/FetchFromPileChore.h"
#include "game/autoplay/RestaurantObjects.h"
#include "game/stations/PackingTable.h"

namespace game {

class FetchPackageChore final : public FetchFromPileChore {
public:
    FetchPackageChore() : FetchFromPileChore(StackType::Package) {}
    std::string_view Name() const override { return "fetch packages"; }
    float Worth(const ChoreContext& context) const override;

private:
    const std::vector<engine::Ref<ObjectPile>>& Piles(
        const RestaurantManager& manager) const override;

    RestaurantObjects<PackingTable> tables;
    mutable std::vector<engine::Ref<ObjectPile>> piles;  // the tables' piles, gathered per look
};

}  // namespace game
