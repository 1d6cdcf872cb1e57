// A speed reward zone: a trigger zone shaped like the reward box's that grants nothing yet.
#pragma once

#include "game/zones/Interactable.h"

namespace game {

class rewardspeed : public Interactable {
public:
    // Replaces the base's player detection, and does nothing.
    void OnTriggerEnter(engine::Collider&) override {}
    void OnTriggerExit(engine::Collider&) override {}
};

}  // namespace game
