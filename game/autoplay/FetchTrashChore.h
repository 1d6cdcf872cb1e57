// Fetches trash from the tables' trash piles: walks onto the fullest and stands there until
// the player carries as much as they can or the pile is empty. Only with a bin to take it to.
#pragma once

#include "game/autoplay/FetchFromPileChore.h"

namespace game {

class FetchTrashChore final : public FetchFromPileChore {
public:
    FetchTrashChore() : FetchFromPileChore(StackType::Trash) {}
    std::string_view Name() const override { return "fetch trash"; }
    // Worth it while the player carries nothing or trash with room to spare, a shown trash
    // pile holds some and a shown bin can take it.
    float Worth(const ChoreContext& context) const override;

    // The scene's bin when it is shown; nullptr otherwise.
    static TrashBin* ShownBin(const RestaurantManager& manager);

private:
    const std::vector<engine::Ref<ObjectPile>>& Piles(
        const RestaurantManager& manager) const override;
};

}  // namespace game
