// Takes the food the player carries to a counter food stack with room, and stands there until
// the carried stack is empty or the counter's is full.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/carrying/ObjectStack.h"

namespace game {

class DeliverFoodChore final : public Chore {
public:
    std::string_view Name() const override { return "deliver food to the counter"; }
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // Free places of the shown food stack with the most of them, or 0 with `best` empty.
    static int RoomOnCounters(const RestaurantManager& manager, ObjectStack** best = nullptr);

private:
    engine::Ref<ObjectStack> target;
    double settledSince = -1.0;  // game seconds since nothing more moved; -1 while moving
    int lastHeight = -1;
};

}  // namespace game
