// The burger machine: a food machine whose grill shows flipping patties at levels 1 and 2 and
// burgers sliding along a belt from level 3 on.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/stations/FoodMachine.h"

namespace game {

class FlippingObject;
class MovingObject;

class BurgerMachine : public FoodMachine {
public:
    void Awake() override;

protected:
    void UpdateStats() override;

private:
    std::vector<engine::Ref<FlippingObject>> flippingPatties;  // on it or below, hidden too
    std::vector<engine::Ref<MovingObject>> movingBurgers;
};

}  // namespace game
