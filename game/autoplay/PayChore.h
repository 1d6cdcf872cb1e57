// Pays for the next purchase: walks onto the pay point and stands there until the purchase is
// bought or the balance runs out. Not while the bot saves for the first hires at a staff desk.
// The pay point pays only from an entry on: money that arrives while the player stands on it
// (a reward, or a point it was left standing on) needs a step off and back on, as a player
// would take.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/stations/Unlockable.h"
#include "game/stations/UnlockableBuyer.h"

namespace game {

class PayChore final : public Chore {
public:
    std::string_view Name() const override { return "pay for the next purchase"; }
    // Well worth it when the balance covers what is left to pay; a little when it covers part.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // The pay point with a purchase for sale, shown; nullptr when nothing is for sale.
    static UnlockableBuyer* OpenPayPoint(const RestaurantManager& manager);
    // What is still to pay for the purchase for sale; 0 when nothing is for sale.
    static int64_t RemainingPrice(const RestaurantManager& manager);

private:
    // How far off the point a step off goes (world units), and how long standing on it with
    // money and nothing paid means its payment has ended.
    static constexpr float StepOffDistance = 2.5f;
    static constexpr double StalledSeconds = 1.0;

    // A walkable spot StepOffDistance from the pay point; false when none is found.
    static bool StepOffSpot(engine::Vector3 from, engine::Vector3& spot);

    engine::Ref<UnlockableBuyer> buyer;
    bool steppingOff = false;  // walking off the point first, to enter it again
    int lastPaid = 0;
    double paidAt = 0.0;
    engine::Ref<Unlockable> forSale;  // the purchase being paid for
};

}  // namespace game
