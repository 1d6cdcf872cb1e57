// Fetches trash from the tables' trash piles: walks onto the fullest and stands there until
// the player carries as much as they can or the pile is empty. Only with a bin to take it to.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/carrying/ObjectPile.h"

namespace game {

class FetchTrashChore final : public Chore {
public:
    std::string_view Name() const override { return "fetch trash"; }
    // Worth it while the player carries nothing or trash with room to spare, a shown trash
    // pile holds some and a shown bin can take it.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // Items of trash the player could still take: 0 while carrying anything else.
    static int TrashRoom(const PlayerController& player);
    // The shown trash pile holding the most, the nearer on a tie; nullptr when all are empty.
    static ObjectPile* FullestPile(const RestaurantManager& manager, engine::Vector3 near);
    // The scene's bin when it is shown; nullptr otherwise.
    static TrashBin* ShownBin(const RestaurantManager& manager);

private:
    engine::Ref<ObjectPile> target;
    double emptySince = -1.0;  // game seconds since the pile ran empty; -1 while it holds trash
};

}  // namespace game
