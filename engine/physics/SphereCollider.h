// A sphere collider; its radius grows with the largest axis of its object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;  // object units; [Limits: >= 0]

    void DeclareFields(FieldVisitor& fields) override;

private:
    ColliderShape BuildShape() const override;
    Vector4 ShapeFields() const override { return Vector4(radius, 0.0f, 0.0f, 0.0f); }
};

}  // namespace engine
