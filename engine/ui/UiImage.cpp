// Image fields and the sprite names content uses.
#include "engine/ui/UiImage.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Ui.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(UiImage);

const std::vector<std::string_view>& UiSpriteNames() {
    // Built once, on the first call. The order has to follow UiSprite, because a name's index is
    // its enum value: "Coin" is entry 7 and so is UiSprite::Coin. A sprite added to one list goes
    // into the same place in the other.
    static const std::vector<std::string_view> names = {
        "Square", "RoundedRect", "Circle", "Ring",  "JoystickRing", "JoystickKnob", "Arrow",
        "Coin",   "Banknote",    "Star",   "Lock",  "Speed",        "Capacity",     "People",
        "Profit", "Close",       "Plus",   "Check", "MusicNote",    "Speaker"};
    return names;
}

void UiImage::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("color", color);
    fields.Field("sprite", sprite, UiSpriteNames());
    // Listed in the order of UiFillMethod, like the sprite names.
    fields.Field("fillMethod", fillMethod, {"None", "Horizontal", "Vertical", "Radial360"});
    fields.Field("fillAmount", fillAmount);
    fields.Field("raycastTarget", raycastTarget);
    fields.Field("preserveAspect", preserveAspect);
    fields.Field("cornerRadius", cornerRadius);
}

void UiImage::SetColor(Color value) {
    Ui::Change(color, value);
}

void UiImage::SetAlpha(float value) {
    // Compares and writes the alpha alone, leaving red, green and blue as they were.
    Ui::Change(color.a, value);
}

void UiImage::SetSprite(UiSprite value) {
    Ui::Change(sprite, value);
}

void UiImage::SetFillMethod(UiFillMethod value) {
    Ui::Change(fillMethod, value);
}

void UiImage::SetFillAmount(float value) {
    // Clamped before the comparison, so setting 1.2 on an image already at 1 counts as no change.
    Ui::Change(fillAmount, Clamp01(value));
}

void UiImage::SetRaycastTarget(bool value) {
    Ui::Change(raycastTarget, value);
}

void UiImage::SetPreserveAspect(bool value) {
    Ui::Change(preserveAspect, value);
}

void UiImage::SetCornerRadius(float value) {
    Ui::Change(cornerRadius, value);
}

}  // namespace engine
