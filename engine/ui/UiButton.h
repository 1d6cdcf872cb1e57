// A button: clicks when a pointer goes down on it and comes up on it. Tints everything drawn
// in its subtree: normal, pressed (while held with the pointer over it) or disabled (greyed;
// a disabled button still swallows touches but never clicks).
#pragma once

#include <functional>

#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/ui/UiElement.h"

namespace engine {

class UiButton : public UiElement {
public:
    // Designer fields: interactable, normalColor, pressedColor, disabledColor, pressedScale.
    void DeclareFields(FieldVisitor& fields) override;

    // Raised on every click, after the handler set with SetOnClick.
    Event<> OnClick;
    // The button's own handler (one at a time; a new one replaces the old).
    void SetOnClick(std::function<void()> handler) { onClick = std::move(handler); }

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);  // turning it off cancels a press in progress
    // Held down with the pointer over it.
    bool IsPressed() const { return pressedPointer >= 0 && pointerInside; }

    // Clicks it as a tap would (the autoplay bot, scripted tests): nothing happens, and false
    // comes back, when it is hidden, disabled or not interactable.
    bool Click();

    // The tint and scale drawn now, from the state above.
    Color CurrentTint() const;
    float CurrentScale() const;

private:
    friend class Ui;
    bool interactable = true;
    Color normalColor{1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.55f, 0.55f, 0.55f, 0.75f};
    float pressedScale = 0.95f;  // drawn size while pressed, about the pivot

    std::function<void()> onClick;
    int pressedPointer = -1;  // the pointer holding it down, -1 for none
    bool pointerInside = false;
};

}  // namespace engine
