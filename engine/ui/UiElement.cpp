/*
 * Enabling, disabling and destroying an element all end in the same Ui::MarkChanged call.
 */
#include "engine/ui/UiElement.h"

#include "engine/ui/Ui.h"

namespace engine {

void UiElement::OnEnable() {
    Ui::MarkChanged();
}

void UiElement::OnDisable() {
    Ui::MarkChanged();
}

UiElement::~UiElement() {
    Ui::MarkChanged();
}

}  // namespace engine
