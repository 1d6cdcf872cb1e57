#include "game/autoplay/FetchTrashChore.h"

#include "engine/core/SceneObject.h"
#include "game/carrying/TrashBin.h"

namespace game {

namespace {

// Above fetching food: trash on a table keeps customers from sitting there.
constexpr float FetchWorth = 55.0f;
// The last items handed out are still in the air this long (seconds) after the pile empties.
constexpr double SettleSeconds = 0.4;

}  // namespace

int FetchTrashChore::TrashRoom(const PlayerController& player) {
    const WobblingStack* carried = player.Stack();
    if (carried == nullptr) {
        return 0;
    }
    const StackType kind = carried->GetStackType();
    if (kind != StackType::None && kind != StackType::Trash) {
        return 0;
    }
    return player.Capacity - carried->Height();
}

ObjectPile* FetchTrashChore::FullestPile(const RestaurantManager& manager, engine::Vector3 near) {
    ObjectPile* best = nullptr;
    float bestDistance = 0.0f;
    for (const engine::Ref<ObjectPile>& pile : manager.TrashPiles()) {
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

TrashBin* FetchTrashChore::ShownBin(const RestaurantManager& manager) {
    TrashBin* bin = manager.TrashBin();
    return bin != nullptr && bin->Owner().ActiveInHierarchy() ? bin : nullptr;
}

float FetchTrashChore::Worth(const ChoreContext& context) const {
    if (TrashRoom(context.player) <= 0 || ShownBin(context.manager) == nullptr) {
        return 0.0f;
    }
    return FullestPile(context.manager, context.player.GetTransform().Position()) != nullptr
               ? FetchWorth
               : 0.0f;
}

void FetchTrashChore::Begin(const ChoreContext& context) {
    target = FullestPile(context.manager, context.player.GetTransform().Position());
    emptySince = -1.0;
}

bool FetchTrashChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool FetchTrashChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState FetchTrashChore::Work(ChoreContext& context) {
    if (target.Get() == nullptr || target->player() == nullptr || TrashRoom(context.player) <= 0) {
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
