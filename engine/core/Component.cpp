#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}

void Component::DeclareFields(FieldVisitor&) {}

}  // namespace engine
