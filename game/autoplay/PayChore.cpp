/*
 * Rates, finds and works the pay point where the next purchase is paid for. Worth and Begin both
 * look the point up through OpenPayPoint. Begin then remembers the buyer and the item it sells,
 * and Goal, IsThere and Work read those remembered references instead of searching again, so Begin
 * has to run before them.
 */
#include "game/autoplay/PayChore.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "game/autoplay/UpgradePlan.h"

namespace game {

namespace {

constexpr float FullPaymentWorth = 100.0f;
constexpr float PartPaymentWorth = 10.0f;

}  // namespace

UnlockableBuyer* PayChore::OpenPayPoint(const RestaurantManager& manager) {
    engine::SceneObject* object = manager.unlockableBuyer.Get();
    if (object == nullptr || !object->ActiveInHierarchy()) {
        return nullptr;
    }
    UnlockableBuyer* buyer = object->GetComponent<UnlockableBuyer>();
    return buyer != nullptr && buyer->ForSale() != nullptr ? buyer : nullptr;
}

int64_t PayChore::RemainingPrice(const RestaurantManager& manager) {
    const UnlockableBuyer* buyer = OpenPayPoint(manager);
    // Clamped at 0, so a paid amount above the price does not read as a negative remainder.
    return buyer ? std::max<int64_t>(buyer->UnlockPrice() - buyer->PaidAmount(), 0) : 0;
}

float PayChore::Worth(const ChoreContext& context) const {
    if (OpenPayPoint(context.manager) == nullptr || context.manager.GetMoney() <= 0 ||
        UpgradePlan::SavingForHires(context.manager)) {
        return 0.0f;
    }
    return context.manager.GetMoney() >= RemainingPrice(context.manager) ? FullPaymentWorth
                                                                         : PartPaymentWorth;
}

void PayChore::Begin(const ChoreContext& context) {
    buyer = OpenPayPoint(context.manager);
    forSale = buyer.Get() ? buyer->ForSale() : nullptr;
}

bool PayChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (buyer.Get() == nullptr) {
        return false;
    }
    goal = buyer->GetTransform().Position();
    return true;
}

bool PayChore::IsThere(const ChoreContext&) const {
    return buyer.Get() != nullptr && buyer->player() != nullptr;
}

ChoreState PayChore::Work(ChoreContext& context) {
    // A completed purchase shows as a buyer that is gone, hidden or selling something other than
    // the item remembered in Begin. The null test comes first because the later tests, and the one
    // in the return, dereference the buyer.
    const bool bought = buyer.Get() == nullptr || !buyer->Owner().ActiveInHierarchy() ||
                        buyer->ForSale() != forSale.Get();
    const bool broke = context.manager.GetMoney() <= 0;
    // Off the point (pushed, or it moved on) is done too: the next choice walks back if need be.
    return bought || broke || buyer->player() == nullptr ? ChoreState::Done : ChoreState::Working;
}

}  // namespace game
