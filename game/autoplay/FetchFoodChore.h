// Fetches food from a machine's pile: walks onto the fullest one and stands there until the
// player carries as much as they can or the pile is empty.
#pragma once

#include "game/autoplay/FetchFromPileChore.h"

namespace game {

class FetchFoodChore final : public FetchFromPileChore {
public:
    FetchFoodChore() : FetchFromPileChore(StackType::Food) {}
    std::string_view Name() const override { return "fetch food"; }
    // Worth it while the player has room, a pile has food and a counter has room for more than
    // the player already carries.
    float Worth(const ChoreContext& context) const override;

private:
    const std::vector<engine::Ref<ObjectPile>>& Piles(
        const RestaurantManager& manager) const override;
};

}  // namespace game
