#include "game/stations/BurgerMachine.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "game/stations/FlippingObject.h"
#include "game/stations/MovingObject.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(BurgerMachine);

namespace {
// Shows or hides the object of every decoration still there.
template <class T>
void ShowAll(const std::vector<engine::Ref<T>>& decorations, bool shown) {
    for (const auto& entry : decorations) {
        if (T* decoration = entry.Get()) {
            decoration->Owner().SetActive(shown);
        }
    }
}
}  // namespace

void BurgerMachine::Awake() {
    FoodMachine::Awake();
    for (FlippingObject* patty : Owner().GetComponentsInChildren<FlippingObject>(true)) {
        flippingPatties.emplace_back(patty);
    }
    for (MovingObject* burger : Owner().GetComponentsInChildren<MovingObject>(true)) {
        movingBurgers.emplace_back(burger);
    }
}

void BurgerMachine::UpdateStats() {
    FoodMachine::UpdateStats();
    ShowAll(flippingPatties, unlockLevel < 3);
    ShowAll(movingBurgers, unlockLevel > 2);
}

}  // namespace game
