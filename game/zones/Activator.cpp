/*
 * Ties the visibility of linkedObject to the player's presence, using the enter and exit hooks
 * that Interactable calls.
 */
#include "game/zones/Activator.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(Activator);

void Activator::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("linkedObject", linkedObject);
}

void Activator::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    if (!linkedObject && !context.HasError("linkedObject")) {
        context.Error("linkedObject", "an activator shows an object: name the one it shows");
    }
}

void Activator::OnPlayerEnter() {
    if (engine::SceneObject* shown = linkedObject.Get()) {
        shown->SetActive(true);
    }
}

// Interactable also calls this when the zone is disabled with the player inside, so the object
// does not stay shown after the visit ends that way.
void Activator::OnPlayerExit() {
    if (engine::SceneObject* shown = linkedObject.Get()) {
        shown->SetActive(false);
    }
}

}  // namespace game
