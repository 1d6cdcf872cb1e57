// A station that needs someone working it: the counter, the packing table and the drive-thru.
// At level 1 it works only while the player stands on its working spot; from level 2 a hired
// worker figure stands behind it and the spot is put away.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/stations/Unlockable.h"
#include "game/zones/WorkingSpot.h"

namespace game {

class Workstation : public Unlockable {
public:
    // Designer fields
    engine::Ref<WorkingSpot> workingSpot;  // where the player stands to work it at level 1
    engine::ObjectRef worker;              // the hired figure shown from level 2

    // Shows the worker from level 2 on and the working spot below it.
    void Unlock(bool animate) override;

    void DeclareFields(engine::FieldVisitor& fields) override;

protected:
    // Staffed: hired (level 2 and up), or the player on the spot.
    bool hasWorker() const;
};

}  // namespace game
