// World anchor fields; the Ui service places the rect each frame.
#include "engine/ui/UiWorldAnchor.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(UiWorldAnchor);

void UiWorldAnchor::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("target", target);
    fields.Field("worldOffset", worldOffset);
}

void UiWorldAnchor::SetTarget(SceneObject* value) {
    // Wrapped first, so the comparison is made between references, the type the field holds.
    Ui::Change(target, ObjectRef(value));
}

void UiWorldAnchor::SetWorldOffset(Vector3 value) {
    Ui::Change(worldOffset, value);
}

bool UiWorldAnchor::IsOnScreen() const {
    // An anchor whose object has no UiRect counts as off screen. WasLaidOut may run a pending
    // layout, so the answer is current.
    const UiRect* rect = Owner().GetComponent<UiRect>();
    return rect != nullptr && rect->WasLaidOut();
}

}  // namespace engine
