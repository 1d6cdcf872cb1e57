// A machine decoration that slides along its local z axis to 0.7 and snaps back, without end,
// like goods on a conveyor.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace game {

class MovingObject : public engine::Behaviour {
public:
    void Start() override;

private:
    // Back to the start, then one slide; its completion starts the next.
    void Move();

    engine::Vector3 originalPosition{0.0f};  // world, recorded on start
};

}  // namespace game
