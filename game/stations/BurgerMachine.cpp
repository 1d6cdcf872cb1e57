/*
 * Gathers the two sets of moving decorations once in Awake, then lets each stats update show one
 * set and hide the other, depending on the unlock level.
 */
#include "game/stations/BurgerMachine.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "game/stations/FlippingObject.h"
#include "game/stations/MovingObject.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(BurgerMachine);

void BurgerMachine::Awake() {
    FoodMachine::Awake();
    // Hidden children are gathered too; a set left out here could not be shown later.
    for (FlippingObject* patty : Owner().GetComponentsInChildren<FlippingObject>(true)) {
        flippingPatties.emplace_back(patty);
    }
    for (MovingObject* burger : Owner().GetComponentsInChildren<MovingObject>(true)) {
        movingBurgers.emplace_back(burger);
    }
}

void BurgerMachine::UpdateStats() {
    FoodMachine::UpdateStats();
    ShowDecorations(flippingPatties, unlockLevel < 3);
    ShowDecorations(movingBurgers, unlockLevel > 2);
}

}  // namespace game
