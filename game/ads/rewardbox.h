// The reward box's trigger zone: whatever walks into it opens the restaurant's reward-box
// offer. It does not ask who came in; which colliders reach it is the scene's business.
#pragma once

#include "game/zones/Interactable.h"

namespace game {

class rewardbox : public Interactable {
public:
    // Replaces the base's player detection: the player hooks never run for this zone.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider&) override {}
};

}  // namespace game
