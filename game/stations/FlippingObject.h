// A machine decoration that jumps in place while turning half a turn about its local z axis,
// after a random pause of 1 to 3 seconds, over and over (a patty on the grill, a donut in the
// oil). The first flip starts when the decoration is first shown.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class FlippingObject : public engine::Behaviour {
public:
    void Start() override;

private:
    // One pause and flip; its completion starts the next.
    void Flip();
};

}  // namespace game
