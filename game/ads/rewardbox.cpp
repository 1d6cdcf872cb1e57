/*
 * Shows the restaurant manager's reward-box offer when a collider enters the zone.
 */
#include "game/ads/rewardbox.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(rewardbox);

void rewardbox::OnTriggerEnter(engine::Collider& other) {
    if (other.IsDestroyed() || other.Owner().IsDestroyed()) {
        return;
    }
    RestaurantManager* manager = RestaurantManager::Instance();
    // With no manager, or no offer object set on it, entering the zone does nothing.
    if (engine::SceneObject* offer =
            manager != nullptr ? manager->rewardLoadingBox.Get() : nullptr) {
        offer->SetActive(true);
    }
}

}  // namespace game
