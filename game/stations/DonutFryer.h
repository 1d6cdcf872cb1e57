// The donut fryer: a food machine that shows donuts flipping in the oil at level 1, donuts
// traveling along a chute at level 2 and one donut sliding out at level 3; none above.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/stations/FoodMachine.h"

namespace game {

class FlippingObject;
class MovingObject;
class TravelingObject;

class DonutFryer : public FoodMachine {
public:
    void Awake() override;

protected:
    void UpdateStats() override;

private:
    std::vector<engine::Ref<FlippingObject>> flippingDonuts;  // on it or below, hidden too
    std::vector<engine::Ref<TravelingObject>> travelingDonuts;
    engine::Ref<MovingObject> movingDonut;  // the first one found
};

}  // namespace game
