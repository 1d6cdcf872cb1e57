/*
 * Builds the sphere's world-space shape from its object's matrix, the centre and the radius, and
 * declares the radius after the base collider's fields.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/content/Fields.h"
#include "engine/physics/PhysicsGeometry_local.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::DeclareFields(FieldVisitor& fields) {
    Collider::DeclareFields(fields);
    fields.Field("radius", radius);
}

ColliderShape SphereCollider::BuildShape() const {
    return Geometry::MakeSphere(GetTransform().LocalToWorldMatrix(), center, radius);
}

}  // namespace engine
