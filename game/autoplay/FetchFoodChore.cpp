#include "game/autoplay/FetchFoodChore.h"

#include "engine/core/SceneObject.h"
#include "game/autoplay/DeliverFoodChore.h"

namespace game {

namespace {

constexpr float FetchWorth = 50.0f;
// The last items handed out are still in the air this long (seconds) after the pile empties.
constexpr double SettleSeconds = 0.4;

int Room(const PlayerController& player) {
    const WobblingStack* carried = player.Stack();
    if (carried == nullptr) {
        return 0;
    }
    const StackType kind = carried->GetStackType();
    if (kind != StackType::None && kind != StackType::Food) {
        return 0;
    }
    return player.Capacity - carried->Height();
}

}  // namespace

ObjectPile* FetchFoodChore::FullestPile(const RestaurantManager& manager, engine::Vector3 near) {
    ObjectPile* best = nullptr;
    float bestDistance = 0.0f;
    for (const engine::Ref<ObjectPile>& pile : manager.FoodPiles()) {
        if (pile.Get() == nullptr || !pile->Owner().ActiveInHierarchy() || pile->Count() == 0) {
            continue;
        }
        const float distance = engine::Vec3::Distance(pile->GetTransform().Position(), near);
        if (best == nullptr || pile->Count() > best->Count() ||
            (pile->Count() == best->Count() && distance < bestDistance)) {
            best = pile.Get();
            bestDistance = distance;
        }
    }
    return best;
}

float FetchFoodChore::Worth(const ChoreContext& context) const {
    if (Room(context.player) <= 0) {
        return 0.0f;
    }
    const int carried = context.player.Stack()->Height();
    if (DeliverFoodChore::RoomOnCounters(context.manager) <= carried) {
        return 0.0f;
    }
    return FullestPile(context.manager, context.player.GetTransform().Position()) != nullptr
               ? FetchWorth
               : 0.0f;
}

void FetchFoodChore::Begin(const ChoreContext& context) {
    target = FullestPile(context.manager, context.player.GetTransform().Position());
    emptySince = -1.0;
}

bool FetchFoodChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool FetchFoodChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState FetchFoodChore::Work(ChoreContext& context) {
    if (target.Get() == nullptr || target->player() == nullptr || Room(context.player) <= 0) {
        return ChoreState::Done;
    }
    if (target->Count() > 0) {
        emptySince = -1.0;
        return ChoreState::Working;
    }
    if (emptySince < 0.0) {
        emptySince = context.now;
    }
    return context.now - emptySince >= SettleSeconds ? ChoreState::Done : ChoreState::Working;
}

}  // namespace game
