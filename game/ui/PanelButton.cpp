/*
 * Shows or hides one panel when the button on the same object is clicked. Awake makes the
 * subscription, and Press reads the panel and the direction at each click.
 */
#include "game/ui/PanelButton.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(PanelButton);

void PanelButton::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("panel", panel);
    fields.Field("opens", opens);
}

void PanelButton::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    // Skipped when the field already has an error, so one mistake gives one message.
    if (!panel && !context.HasError("panel")) {
        context.Error("panel", "not set: name the panel's root object this button shows or hides");
    }
}

void PanelButton::Awake() {
    if (engine::UiButton* button = Owner().GetComponent<engine::UiButton>()) {
        button->OnClick.Subscribe(*this, [this] { Press(); });
    } else {
        engine::Log::Warning("PanelButton on " + Owner().Name() +
                             " has no UiButton beside it; it will never open or close a panel.");
    }
}

void PanelButton::Press() {
    if (engine::SceneObject* target = panel.Get()) {
        // Sets a fixed state and does not flip it: a second press on an opening button leaves the
        // panel open.
        target->SetActive(opens);
    }
}

}  // namespace game
