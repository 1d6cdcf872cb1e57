// Closes the reward offer pop-up it sits on once its countdown is released: the mediation
// service grants a watched advert without closing the pop-up, and the WATCH button keeps it
// open so that a player who finds no advert ready can still decline.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class CloseOnReward : public engine::Behaviour {
public:
    void Update() override;
};

}  // namespace game
