/*
 * Scores, aims and carries out the payment for the purchase on sale at the pay point. Begin
 * records the point, its purchase and the amount paid so far; Goal, IsThere and Work read these,
 * so Begin has to come first. The steppingOff flag reverses the walk: while it is set, Goal leads
 * away from the point and IsThere waits for the player to leave it. Work clears the flag once the
 * player is off and sets it when payment stalls, returning WalkAgain both times because the goal
 * has changed.
 */
#include "game/autoplay/PayChore.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/Navigation.h"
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
    // Clamped, so 120 paid toward a price of 100 gives 0, not -20. As 0 also stands for nothing on
    // sale, Worth checks OpenPayPoint first.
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
    // Already on it: that entry's payment may have ended long ago.
    steppingOff = buyer.Get() != nullptr && buyer->player() != nullptr;
    lastPaid = buyer.Get() ? buyer->PaidAmount() : 0;
    paidAt = context.now;
}

bool PayChore::StepOffSpot(engine::Vector3 from, engine::Vector3& spot) {
    const engine::Navigation& navigation =
        engine::Runtime::Current().GetService<engine::Navigation>();
    const engine::Vector3 directions[] = {{0.0f, 0.0f, -1.0f},
                                          {-1.0f, 0.0f, 0.0f},
                                          {1.0f, 0.0f, 0.0f},
                                          {0.0f, 0.0f, 1.0f}};
    for (const engine::Vector3& direction : directions) {
        const engine::Vector3 candidate = from + direction * StepOffDistance;
        engine::Vector3 nearest;
        // The navigation mesh may pull the candidate back toward the point, so the flat distance
        // must exceed 0.8 * 2.5 = 2.0 units: a spot 1.8 away is refused and the next direction
        // tried.
        if (navigation.FindNearestPoint(candidate, nearest) &&
            glm::length(engine::Vector3(nearest.x - from.x, 0.0f, nearest.z - from.z)) >
                0.8f * StepOffDistance) {
            spot = nearest;
            return true;
        }
    }
    return false;
}

bool PayChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (buyer.Get() == nullptr) {
        return false;
    }
    goal = buyer->GetTransform().Position();
    if (steppingOff) {
        engine::Vector3 spot;
        if (StepOffSpot(goal, spot)) {
            goal = spot;
        }
    }
    return true;
}

bool PayChore::IsThere(const ChoreContext&) const {
    if (buyer.Get() == nullptr) {
        return false;
    }
    // Stepping off is there as soon as the zone is left.
    return steppingOff ? buyer->player() == nullptr : buyer->player() != nullptr;
}

ChoreState PayChore::Work(ChoreContext& context) {
    if (steppingOff) {
        steppingOff = false;  // off the point now: walk back on
        paidAt = context.now;
        return ChoreState::WalkAgain;
    }
    // The null test comes first and short-circuits, which keeps the later uses of buyer valid. A
    // different purchase on sale than the one Begin saw also means this one is finished.
    const bool bought = buyer.Get() == nullptr || !buyer->Owner().ActiveInHierarchy() ||
                        buyer->ForSale() != forSale.Get();
    const bool broke = context.manager.GetMoney() <= 0;
    // Off the point (pushed, or it moved on) is done too: the next choice walks back if need be.
    if (bought || broke || buyer->player() == nullptr) {
        return ChoreState::Done;
    }
    // Each change in the paid amount restarts the stall clock: last change at 12.0, stalled from
    // 13.0 on. An empty balance has already returned Done above, so a stall here means there is
    // money to pay with.
    if (buyer->PaidAmount() != lastPaid) {
        lastPaid = buyer->PaidAmount();
        paidAt = context.now;
    } else if (context.now - paidAt >= StalledSeconds) {
        steppingOff = true;  // money came in after the payment ended: enter again
        return ChoreState::WalkAgain;
    }
    return ChoreState::Working;
}

}  // namespace game
