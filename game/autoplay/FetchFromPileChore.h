// What fetching food and fetching trash share: walk onto the fullest shown pile of one kind
// and stand there until the player carries as much as they can, or the pile is empty and its
// last items have landed.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/StackType.h"

namespace game {

class FetchFromPileChore : public Chore {
public:
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // Items of `kind` the player could still take: 0 while carrying another kind.
    static int Room(const PlayerController& player, StackType kind);
    // The shown pile of `piles` holding the most, the nearer to `near` on a tie; nullptr when
    // every one is empty.
    static ObjectPile* FullestPile(const std::vector<engine::Ref<ObjectPile>>& piles,
                                   engine::Vector3 near);

protected:
    explicit FetchFromPileChore(StackType kind) : kind(kind) {}
    // The piles this chore fetches from.
    virtual const std::vector<engine::Ref<ObjectPile>>& Piles(
        const RestaurantManager& manager) const = 0;
    ObjectPile* FullestPile(const ChoreContext& context) const;

private:
    StackType kind;
    engine::Ref<ObjectPile> target;
    double emptySince = -1.0;  // game seconds since the pile ran empty; -1 while it holds some
};

}  // namespace game
