// Text label fields.
#include "engine/ui/UiText.h"

#include "engine/content/ComponentRegistry.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(UiText);

void UiText::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("text", text);
    fields.Field("fontSize", fontSize);
    fields.Field("color", color);
    fields.Field("bold", bold);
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

void UiText::SetOutline(float widthPixels, Color outline) {
    outlineWidth = widthPixels;
    outlineColor = outline;
}

void UiText::SetShadow(Vector2 offsetPixels, Color shadow) {
    shadowOffset = Vector3(offsetPixels, 0.0f);
    shadowColor = shadow;
}

}  // namespace engine
