// A purchase of the restaurant: a station, a table, or the next level of one. It stays hidden
// until it is first bought; each later purchase of it raises its level, swaps its upgradeable
// models and lets the derived station recompute its numbers. The restaurant manager replays
// bought ones without animation and unlocks the next one when it is paid.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

class UpgradeableMesh;

class Unlockable : public engine::Behaviour {
public:
    // Designer fields
    engine::Vector3 buyingPoint{0.0f};  // station's local space: where the pay point stands
    engine::Vector3 punchScale{0.1f, 0.2f, 0.1f};  // scale punch of an animated unlock

    // Shows the station on its first purchase, raises its level on later ones; `animate` is
    // false when a saved restaurant is replayed.
    virtual void Unlock(bool animate);
    // `buyingPoint` in world space (the station's position, rotation and scale applied).
    engine::Vector3 GetBuyingPoint() const;
    // Times the station has been bought; 0 while it is hidden.
    int32_t UnlockLevel() const { return unlockLevel; }

    void DeclareFields(engine::FieldVisitor& fields) override;
    // Collects the upgradeable models and hides the station until its first purchase. The
    // station must be shown in the scene so that this runs at load.
    void Awake() override;

protected:
    // Recomputes what the derived station derives from `unlockLevel`; called by Unlock after
    // every change of the level.
    virtual void UpdateStats() {}

    int32_t unlockLevel = 0;
    std::vector<engine::Ref<UpgradeableMesh>> upgradeableMeshes;  // on it or below, hidden too
};

}  // namespace game
