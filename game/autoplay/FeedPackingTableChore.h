// Takes carried food to a bought packing table's food stack, but only while every counter is
// well stocked: customers waiting at an empty counter come first.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/autoplay/DeliverToStackChore.h"
#include "game/autoplay/RestaurantObjects.h"
#include "game/stations/PackingTable.h"

namespace game {

class FeedPackingTableChore final : public DeliverToStackChore {
public:
    // A counter holding at least this share of its room in food is well stocked [0, 1].
    static constexpr float WellStockedShare = 0.5f;

    std::string_view Name() const override { return "deliver food to the packing table"; }
    // Above delivering to a counter, so food goes to the table once the counters are stocked.
    float Worth(const ChoreContext& context) const override;

    // Every shown food stack that is not a packing table's holds its well-stocked share.
    bool CountersWellStocked(const RestaurantManager& manager) const;
    // The shown packing table's food stack with the most room; nullptr when none has room.
    ObjectStack* EmptiestTableStack(const RestaurantManager& manager) const;

protected:
    ObjectStack* Target(const RestaurantManager& manager) const override;

private:
    RestaurantObjects<PackingTable> tables;
};

}  // namespace game
