/*
 * Adds a size to the fields Collider declares and builds the box shape from the transform's world
 * matrix, center and size.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/content/Fields.h"
#include "engine/physics/PhysicsGeometry_local.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::DeclareFields(FieldVisitor& fields) {
    Collider::DeclareFields(fields);
    fields.Field("size", size);
}

ColliderShape BoxCollider::BuildShape() const {
    return Geometry::MakeBox(GetTransform().LocalToWorldMatrix(), center, size);
}

}  // namespace engine
