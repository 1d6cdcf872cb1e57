// Text label fields.
#include "engine/ui/UiText.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Ui.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(UiText);

void UiText::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("text", text);
    fields.Field("fontSize", fontSize);
    fields.Field("color", color);
    fields.Field("bold", bold);
    // The names follow the order of UiTextAlignment: "MiddleCenter" is entry 4 in both.
    fields.Field("alignment", alignment,
                 {"TopLeft", "TopCenter", "TopRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                  "BottomLeft", "BottomCenter", "BottomRight"});
    fields.Field("wrap", wrap);
    fields.Field("shrinkToFit", shrinkToFit);
    fields.Field("outlineWidth", outlineWidth);
    fields.Field("outlineColor", outlineColor);
    fields.Field("shadowOffset", shadowOffset);
    fields.Field("shadowColor", shadowColor);
}

void UiText::SetText(std::string value) {
    // Taken by value and moved on, so a caller's temporary string need not be copied.
    Ui::Change(text, std::move(value));
}

void UiText::SetFontSize(float value) {
    Ui::Change(fontSize, value);
}

void UiText::SetColor(Color value) {
    Ui::Change(color, value);
}

void UiText::SetBold(bool value) {
    Ui::Change(bold, value);
}

void UiText::SetAlignment(UiTextAlignment value) {
    Ui::Change(alignment, value);
}

void UiText::SetWrap(bool value) {
    Ui::Change(wrap, value);
}

void UiText::SetShrinkToFit(bool value) {
    // The fitted size is worked out while drawing and is not stored: FontSize keeps returning the
    // size that was set.
    Ui::Change(shrinkToFit, value);
}

void UiText::SetOutline(float widthPixels, Color outline) {
    // A width of 0 turns the outline off, though the colour is still stored for later.
    Ui::Change(outlineWidth, widthPixels);
    Ui::Change(outlineColor, outline);
}

void UiText::SetShadow(Vector2 offsetPixels, Color shadow) {
    // The third component is set to 0 here, so the comparison rests on x and y.
    Ui::Change(shadowOffset, Vector3(offsetPixels, 0.0f));
    Ui::Change(shadowColor, shadow);
}

}  // namespace engine
