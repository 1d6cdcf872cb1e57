#include "game/autoplay/ServeDriveThruChore.h"

#include "engine/core/SceneObject.h"
#include "game/autoplay/DeliverToStackChore.h"
#include "game/carrying/ObjectStack.h"
#include "game/people/CarController.h"

namespace game {

namespace {

// Above serving at the counter (70), below collecting plenty of money (75).
constexpr float ServeWorth = 72.0f;
// Below delivering packages (60): the packages carried go onto the stack on the way.
constexpr float CarryingWorth = 45.0f;

}  // namespace

bool ServeDriveThruChore::CanServe(const DriveThruCounter& window) {
    const WorkingSpot* spot = window.workingSpot.Get();
    const ObjectStack* stack = window.packageStack.Get();
    if (!window.Owner().ActiveInHierarchy() || window.UnlockLevel() < 1 || spot == nullptr ||
        !spot->Owner().ActiveInHierarchy() || stack == nullptr || stack->Count() == 0) {
        return false;  // not bought, staffed by a hired worker, or nothing to hand over
    }
    const CarController* head = window.QueuedCar(0);
    return head != nullptr && head->HasOrder() && head->OrderCount() > 0;
}

DriveThruCounter* ServeDriveThruChore::ServableWindow(const RestaurantManager& manager) const {
    for (const engine::Ref<DriveThruCounter>& window : windows.Of(manager)) {
        if (window.Get() != nullptr && CanServe(*window)) {
            return window.Get();
        }
    }
    return nullptr;
}

float ServeDriveThruChore::Worth(const ChoreContext& context) const {
    if (ServableWindow(context.manager) == nullptr) {
        return 0.0f;
    }
    const bool deliverFirst =
        DeliverToStackChore::Carried(context.player, StackType::Package) > 0 &&
        DeliverToStackChore::RoomOn(context.manager.PackageStack()) > 0;
    return deliverFirst ? CarryingWorth : ServeWorth;
}

void ServeDriveThruChore::Begin(const ChoreContext& context) {
    target = ServableWindow(context.manager);
}

const WorkingSpot* ServeDriveThruChore::Spot() const {
    return target.Get() != nullptr ? target->workingSpot.Get() : nullptr;
}

bool ServeDriveThruChore::StillServes() const {
    const DriveThruCounter* window = target.Get();
    if (window == nullptr || CanServe(*window)) {
        return window != nullptr;
    }
    // Between two cars: stay for the next one driving up rather than walk off and back.
    const WorkingSpot* spot = window->workingSpot.Get();
    const ObjectStack* stack = window->packageStack.Get();
    if (!window->Owner().ActiveInHierarchy() || spot == nullptr ||
        !spot->Owner().ActiveInHierarchy() || stack == nullptr || stack->Count() == 0) {
        return false;
    }
    const CarController* head = window->QueuedCar(0);
    const CarController* next = window->QueuedCar(1);
    return (head != nullptr && !head->HasOrder()) ||
           (window->IsFinishingService() && next != nullptr);
}

}  // namespace game
