/*
 * Passes the object's world matrix, `center`, radius and height to the geometry layer; the base
 * class caches the resulting shape until the pose or a field changes.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/content/Fields.h"
#include "engine/physics/PhysicsGeometry_local.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::DeclareFields(FieldVisitor& fields) {
    Collider::DeclareFields(fields);
    fields.Field("radius", radius);
    fields.Field("height", height);
}

ColliderShape CapsuleCollider::BuildShape() const {
    return Geometry::MakeCapsule(GetTransform().LocalToWorldMatrix(), center, radius, height);
}

}  // namespace engine
