// Base of every trigger zone that reacts to the player: piles, counter stacks, doors, the pay
// point. It watches the trigger collider on its own object, remembers the player while the
// player is inside and tells the derived zone through OnPlayerEnter and OnPlayerExit.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/player/PlayerController.h"  // required for the player handle

namespace engine {
class Collider;
}

namespace game {

class Interactable : public engine::Behaviour {
public:
    // The player while the player stands in the zone; nullptr otherwise.
    PlayerController* player() const { return currentPlayer.Get(); }
    void player(PlayerController* value) { currentPlayer = value; }

    // Called when the player comes in, and when the player leaves (still set then). Also
    // called on leaving when the contact ends without a leave report: the zone or the player
    // hidden, disabled or destroyed.
    virtual void OnPlayerEnter() {}
    virtual void OnPlayerExit() {}

    // A zone needs a trigger collider on its own object, or it never hears of anyone.
    void Validate(engine::ValidationContext& context) const override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // Derived zones with a frame tick call this first.
    void Update() override;
    void OnDisable() override;

private:
    // Physics drops a contact silently when a side stops taking part (hidden, disabled,
    // destroyed): the zone ends it here.
    void EndStaleContact();
    bool StillTouching(const engine::Collider& other) const;
    void LeaveZone();

    engine::Ref<PlayerController> currentPlayer;
    engine::Ref<engine::Collider> playerCollider;  // the collider that brought the player in
    bool inside = false;  // a player came in and has not left; its handles may read empty now
};

}  // namespace game
