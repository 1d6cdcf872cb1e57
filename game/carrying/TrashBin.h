// Where carried items are thrown away. A player standing at the bin throws the carried
// items in, one per throwInterval, whatever their kind (so unwanted food goes too);
// employees throw theirs in through ThrowToBin. Thrown items arc in and go back to the pool.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "game/zones/Interactable.h"

namespace game {

class WobblingStack;

class TrashBin : public Interactable {
public:
    // Designer fields
    float throwInterval = 0.0f;  // seconds between two throws from the player's stack [>= 0]
    // Where the player's throws land, in the bin's local space (its position, rotation and
    // scale applied).
    engine::Vector3 throwOffset{0.0f, 0.1f, 0.5f};
    // Seconds left until the next throw from the player's stack. It runs only while the
    // player is inside and keeps its value when the player leaves.
    float throwCooldown = 0.0f;

    // Throws the top landed item of `stack` in, silently, to 1 unit above the bin's origin.
    // A stack with no landed item throws nothing.
    void ThrowToBin(WobblingStack& stack);

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Update() override;

private:
    // Flies `item` into the bin; on landing it goes back to its pool, with the Bin sound
    // when `loud`.
    static void Throw(engine::SceneObject& item, engine::Vector3 landing, bool loud);
};

}  // namespace game
