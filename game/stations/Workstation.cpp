/*
 * Switches a station between the player's spot and a hired figure by its level, and derives from
 * that same level whether it is staffed.
 */
#include "game/stations/Workstation.h"

#include "engine/content/Fields.h"

namespace game {

void Workstation::DeclareFields(engine::FieldVisitor& fields) {
    Unlockable::DeclareFields(fields);
    fields.Field("workingSpot", workingSpot);
    fields.Field("worker", worker);
}

void Workstation::Unlock(bool animate) {
    Unlockable::Unlock(animate);
    if (engine::SceneObject* figure = worker.Get()) {
        // Read after the base Unlock, so a level changed there already counts here.
        figure->SetActive(unlockLevel > 1);
    }
    if (WorkingSpot* spot = workingSpot.Get()) {
        spot->Owner().SetActive(unlockLevel < 2);
    }
}

bool Workstation::hasWorker() const {
    if (unlockLevel > 1) {
        return true;
    }
    const WorkingSpot* spot = workingSpot.Get();
    return spot != nullptr && spot->HasWorker();
}

}  // namespace game
