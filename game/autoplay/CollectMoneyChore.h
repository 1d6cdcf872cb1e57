// Collects money: walks onto the money pile holding the most (notes and hidden money) and
// stands there until it is empty. Worth the most when the money completes the next purchase.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/autoplay/RestaurantObjects.h"
#include "game/carrying/MoneyPile.h"

namespace game {

class CollectMoneyChore final : public Chore {
public:
    // Money on piles (units) worth leaving the counter for even when it buys nothing yet.
    static constexpr int64_t PlentyOfMoney = 50;

    std::string_view Name() const override { return "collect money"; }
    // Above serving when the piles' money completes the purchase for sale or there is plenty
    // of it; otherwise only when nothing better is to be done.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // Money a pile holds: its notes and its hidden money.
    static int64_t MoneyOn(const MoneyPile& pile);

private:
    // The shown pile holding the most money, the nearer on a tie; nullptr when all are empty.
    MoneyPile* RichestPile(const RestaurantManager& manager, engine::Vector3 near) const;

    RestaurantObjects<MoneyPile> piles;
    engine::Ref<MoneyPile> target;
};

}  // namespace game
