// Takes the food the player carries to a counter food stack with room, and stands there until
// the carried stack is empty or the counter's is full.
#pragma once

#include "game/autoplay/DeliverToStackChore.h"
#include "game/carrying/ObjectStack.h"

namespace game {

class DeliverFoodChore final : public DeliverToStackChore {
public:
    std::string_view Name() const override { return "deliver food to the counter"; }
    float Worth(const ChoreContext& context) const override;

    // Free places of the shown food stack with the most of them, or 0 with `best` empty.
    static int RoomOnCounters(const RestaurantManager& manager, ObjectStack** best = nullptr);

protected:
    // The counter with the most room.
    ObjectStack* Target(const RestaurantManager& manager) const override;
};

}  // namespace game
