/*
 * Gathers three kinds of donut decoration once in Awake and lets each stats update show the kind
 * that belongs to the unlock level.
 */
#include "game/stations/DonutFryer.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "game/stations/FlippingObject.h"
#include "game/stations/MovingObject.h"
#include "game/stations/TravelingObject.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(DonutFryer);

void DonutFryer::Awake() {
    FoodMachine::Awake();
    for (FlippingObject* donut : Owner().GetComponentsInChildren<FlippingObject>(true)) {
        flippingDonuts.emplace_back(donut);
    }
    for (TravelingObject* donut : Owner().GetComponentsInChildren<TravelingObject>(true)) {
        travelingDonuts.emplace_back(donut);
    }
    movingDonut = Owner().GetComponentInChildren<MovingObject>(true);
}

void DonutFryer::UpdateStats() {
    FoodMachine::UpdateStats();
    // These tests are equalities, so at most one kind is shown, and at level 4 all are hidden.
    ShowDecorations(flippingDonuts, unlockLevel == 1);
    ShowDecorations(travelingDonuts, unlockLevel == 2);
    // A fryer without a sliding donut simply skips this step.
    if (MovingObject* donut = movingDonut.Get()) {
        donut->Owner().SetActive(unlockLevel == 3);
    }
}

}  // namespace game
