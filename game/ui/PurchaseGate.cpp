/*
 * Turns the manager's unlock count into the target's active state: once at start, then again on
 * each unlock event until this component is destroyed.
 */
#include "game/ui/PurchaseGate.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(PurchaseGate);

void PurchaseGate::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("target", target);
    fields.Field("purchases", purchases);
}

void PurchaseGate::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    // Skipped when "target" already has an error, so one bad field isn't reported twice.
    if (!target && !context.HasError("target")) {
        context.Error("target", "not set: name the object shown once enough is bought");
    }
    if (purchases < 0) {
        context.Error("purchases", "must be 0 or more");
    }
}

void PurchaseGate::Start() {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        engine::Log::Warning("PurchaseGate on " + Owner().Path() +
                             ": no restaurant manager to follow; its target stays as it is.");
        return;
    }
    // The subscription only brings later unlocks, so the present count must be applied here.
    Apply(manager->unlockCount());
    // The event's number is ignored; the count is read afresh from whichever manager is live then.
    manager->OnUnlock.Subscribe(*this, [this](float) {
        if (const RestaurantManager* running = RestaurantManager::Instance()) {
            Apply(running->unlockCount());
        }
    });
}

void PurchaseGate::OnDestroy() {
    // The manager may already be gone at teardown.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUnlock.Unsubscribe(*this);
    }
}

void PurchaseGate::Apply(int32_t made) {
    if (engine::SceneObject* object = target.Get()) {
        // With purchases at 3, a count of 2 hides the target and 3 shows it; 0 shows it from the
        // start.
        const bool shown = made >= purchases;
        if (object->ActiveSelf() != shown) {
            object->SetActive(shown);
        }
    }
}

}  // namespace game
