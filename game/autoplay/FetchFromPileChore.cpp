/*
 * Carries out a fetching trip for the chores that supply Piles. Begin picks one pile and keeps it
 * as the target; Goal, IsThere and Work then follow that pile, even if another grows fuller, and
 * each checks that it still exists. Work reports Done once the player is full or gone from the
 * pile, or the pile has stayed empty for a short while.
 */
#include "game/autoplay/FetchFromPileChore.h"

#include "engine/core/SceneObject.h"

namespace game {

namespace {

// The last items handed out are still in the air this long (seconds) after the pile empties.
constexpr double SettleSeconds = 0.4;

}  // namespace

int FetchFromPileChore::Room(const PlayerController& player, StackType kind) {
    const WobblingStack* carried = player.Stack();
    if (carried == nullptr) {
        return 0;
    }
    const StackType carriedKind = carried->GetStackType();
    if (carriedKind != StackType::None && carriedKind != kind) {
        return 0;
    }
    // A Capacity of 5 with 3 carried leaves 2. Callers test for <= 0, so a height above Capacity
    // also counts as no room.
    return player.Capacity - carried->Height();
}

ObjectPile* FetchFromPileChore::FullestPile(const std::vector<engine::Ref<ObjectPile>>& piles,
                                            engine::Vector3 near) {
    ObjectPile* best = nullptr;
    float bestDistance = 0.0f;
    for (const engine::Ref<ObjectPile>& pile : piles) {
        if (pile.Get() == nullptr || !pile->Owner().ActiveInHierarchy() || pile->Count() == 0) {
            continue;
        }
        const float distance = engine::Vec3::Distance(pile->GetTransform().Position(), near);
        // Count decides and distance only settles a tie: of 4 items nearby, 6 far off and 6
        // closer, the closer 6 win.
        if (best == nullptr || pile->Count() > best->Count() ||
            (pile->Count() == best->Count() && distance < bestDistance)) {
            best = pile.Get();
            bestDistance = distance;
        }
    }
    return best;
}

ObjectPile* FetchFromPileChore::FullestPile(const ChoreContext& context) const {
    return FullestPile(Piles(context.manager), context.player.GetTransform().Position());
}

void FetchFromPileChore::Begin(const ChoreContext& context) {
    target = FullestPile(context);
    emptySince = -1.0;
}

bool FetchFromPileChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool FetchFromPileChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState FetchFromPileChore::Work(ChoreContext& context) {
    // Room also gives 0 when the player holds another kind, which ends the wait just as a full
    // load does.
    if (target.Get() == nullptr || target->player() == nullptr || Room(context.player, kind) <= 0) {
        return ChoreState::Done;
    }
    if (target->Count() > 0) {
        emptySince = -1.0;
        return ChoreState::Working;
    }
    // Only the first empty look sets the clock. Emptied at 10.0, the chore still works at 10.3 and
    // is done at 10.5; a new item in between resets it.
    if (emptySince < 0.0) {
        emptySince = context.now;
    }
    return context.now - emptySince >= SettleSeconds ? ChoreState::Done : ChoreState::Working;
}

}  // namespace game
