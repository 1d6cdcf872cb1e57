#include "game/autoplay/WorkingSpotChore.h"

namespace game {

bool WorkingSpotChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    const WorkingSpot* spot = Spot();
    if (spot == nullptr) {
        return false;
    }
    goal = spot->GetTransform().Position();
    return true;
}

bool WorkingSpotChore::IsThere(const ChoreContext&) const {
    const WorkingSpot* spot = Spot();
    return spot != nullptr && spot->HasWorker();
}

ChoreState WorkingSpotChore::Work(ChoreContext& context) {
    // Pushed off the spot is done too: the next choice walks back if serving is still best.
    return StillServes() && IsThere(context) ? ChoreState::Working : ChoreState::Done;
}

}  // namespace game
