// Button fields, state tints and clicks.
#include "engine/ui/UiButton.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Ui.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(UiButton);

void UiButton::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("interactable", interactable);
    fields.Field("normalColor", normalColor);
    fields.Field("pressedColor", pressedColor);
    fields.Field("disabledColor", disabledColor);
    fields.Field("pressedScale", pressedScale);
}

void UiButton::SetInteractable(bool value) {
    Ui::Change(interactable, value);
    // IsPressed needs both a pointer id of 0 or more and pointerInside, so the two are reset
    // together. Left alone, they would make the button look pressed again once it is turned back
    // on.
    if (!value && pressedPointer >= 0) {
        pressedPointer = -1;
        pointerInside = false;
        Ui::MarkChanged();
    }
}

bool UiButton::Click() {
    if (!interactable || !IsActiveAndEnabled()) {
        return false;
    }
    // Copied: the handler may replace itself.
    if (auto handler = onClick) {
        handler();
    }
    // The handler has to leave this button alive, since the event is read from it afterwards.
    OnClick.Invoke();
    return true;
}

Color UiButton::CurrentTint() const {
    // Checked first, so the disabled colour wins even over a held pointer.
    if (!interactable) {
        return disabledColor;
    }
    return IsPressed() ? pressedColor : normalColor;
}

float UiButton::CurrentScale() const {
    return interactable && IsPressed() ? pressedScale : 1.0f;
}

}  // namespace engine
