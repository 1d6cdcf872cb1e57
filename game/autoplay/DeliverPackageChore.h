// Takes carried packages to the restaurant's package stack (the drive-thru's) while it is
// shown and has room.
#pragma once

#include "game/autoplay/DeliverToStackChore.h"

namespace game {

class DeliverPackageChore final : public DeliverToStackChore {
public:
    std::string_view Name() const override { return "deliver packages"; }
    float Worth(const ChoreContext& context) const override;

protected:
    ObjectStack* Target(const RestaurantManager& manager) const override;
};

}  // namespace game
