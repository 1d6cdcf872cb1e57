#include "game/autoplay/ServeChore.h"

#include "engine/core/SceneObject.h"
#include "game/autoplay/DeliverFoodChore.h"
#include "game/carrying/ObjectStack.h"
#include "game/people/CustomerController.h"

namespace game {

namespace {

// Above fetching and delivering food: a customer waiting at a stocked counter is money now.
constexpr float ServeWorth = 70.0f;
// Below delivering: the food carried goes onto the stack on the way.
constexpr float CarryingWorth = 45.0f;

bool CarriesDeliverableFood(const ChoreContext& context) {
    const WobblingStack* carried = context.player.Stack();
    return carried != nullptr && carried->GetStackType() == StackType::Food &&
           carried->Count() > 0 && DeliverFoodChore::RoomOnCounters(context.manager) > 0;
}

}  // namespace

bool ServeChore::CanServe(const CounterTable& counter) {
    const WorkingSpot* spot = counter.workingSpot.Get();
    const ObjectStack* stack = counter.foodStack.Get();
    if (!counter.Owner().ActiveInHierarchy() || counter.UnlockLevel() < 1 || spot == nullptr ||
        !spot->Owner().ActiveInHierarchy() || stack == nullptr || stack->Count() == 0) {
        return false;  // not bought, staffed by a hired worker, or nothing to hand over
    }
    const CustomerController* head = counter.QueuedCustomer(0);
    return head != nullptr && (!head->HasOrder() || head->OrderCount() > 0);
}

CounterTable* ServeChore::ServableCounter(const RestaurantManager& manager) const {
    for (const engine::Ref<CounterTable>& counter : counters.Of(manager)) {
        if (counter.Get() != nullptr && CanServe(*counter)) {
            return counter.Get();
        }
    }
    return nullptr;
}

float ServeChore::Worth(const ChoreContext& context) const {
    if (ServableCounter(context.manager) == nullptr) {
        return 0.0f;
    }
    return CarriesDeliverableFood(context) ? CarryingWorth : ServeWorth;
}

void ServeChore::Begin(const ChoreContext& context) {
    target = ServableCounter(context.manager);
}

const WorkingSpot* ServeChore::Spot() const {
    return target.Get() != nullptr ? target->workingSpot.Get() : nullptr;
}

bool ServeChore::StillServes() const {
    return target.Get() != nullptr && CanServe(*target);
}

}  // namespace game
