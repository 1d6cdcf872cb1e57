/*
 * Values carried trash at a fixed worth, but only while a bin is shown and nothing more can be
 * fetched. Begin stores the bin, and Goal, IsThere and Work read that reference, so it must run
 * first. Work only waits, since standing at the bin empties the stack.
 */
#include "game/autoplay/BinTrashChore.h"

#include "engine/core/SceneObject.h"
#include "game/autoplay/FetchTrashChore.h"

namespace game {

namespace {

constexpr float BinWorth = 65.0f;

int CarriedTrash(const PlayerController& player) {
    const WobblingStack* carried = player.Stack();
    return carried != nullptr && carried->GetStackType() == StackType::Trash ? carried->Height()
                                                                             : 0;
}

}  // namespace

float BinTrashChore::Worth(const ChoreContext& context) const {
    if (CarriedTrash(context.player) == 0 ||
        FetchTrashChore::ShownBin(context.manager) == nullptr) {
        return 0.0f;
    }
    // Both parts must hold: with room for 2 more and a pile found, the worth is 0 and the load can
    // grow; with room 0, or no pile, it is 65.
    const bool moreToFetch =
        FetchFromPileChore::Room(context.player, StackType::Trash) > 0 &&
        FetchFromPileChore::FullestPile(context.manager.TrashPiles(),
                                        context.player.GetTransform().Position()) != nullptr;
    return moreToFetch ? 0.0f : BinWorth;
}

void BinTrashChore::Begin(const ChoreContext& context) {
    target = FetchTrashChore::ShownBin(context.manager);
}

bool BinTrashChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool BinTrashChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState BinTrashChore::Work(ChoreContext& context) {
    const WobblingStack* carried = context.player.Stack();
    const bool thrown = carried == nullptr || carried->Height() == 0;
    // A vanished bin or a player outside its zone also ends the chore, as waiting there would
    // throw nothing.
    return target.Get() == nullptr || target->player() == nullptr || thrown ? ChoreState::Done
                                                                            : ChoreState::Working;
}

}  // namespace game
