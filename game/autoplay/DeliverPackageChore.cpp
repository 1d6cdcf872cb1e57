#include "game/autoplay/DeliverPackageChore.h"

namespace game {

namespace {

// As delivering food to a counter: cars wait at the window as customers do at the counter.
constexpr float DeliverWorth = 60.0f;

}  // namespace

float DeliverPackageChore::Worth(const ChoreContext& context) const {
    if (Carried(context.player, StackType::Package) == 0 ||
        RoomOn(context.manager.PackageStack()) <= 0) {
        return 0.0f;
    }
    return DeliverWorth;
}

ObjectStack* DeliverPackageChore::Target(const RestaurantManager& manager) const {
    return RoomOn(manager.PackageStack()) > 0 ? manager.PackageStack() : nullptr;
}

}  // namespace game
