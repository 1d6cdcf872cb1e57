// Fetches food from a machine's pile: walks onto the fullest one and stands there until the
// player carries as much as they can or the pile is empty.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/carrying/ObjectPile.h"

namespace game {

class FetchFoodChore final : public Chore {
public:
    std::string_view Name() const override { return "fetch food"; }
    // Worth it while the player has room, a pile has food and a counter has room for more than
    // the player already carries.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

private:
    // The shown food pile holding the most; nullptr when every one is empty.
    static ObjectPile* FullestPile(const RestaurantManager& manager, engine::Vector3 near);

    engine::Ref<ObjectPile> target;
    double emptySince = -1.0;  // game seconds since the pile ran empty; -1 while it holds food
};

}  // namespace game
