// A capsule collider standing along its object's local y axis: a character's body.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;  // object units, scaled by the larger of the object's x and z scale
    float height = 2.0f;  // tip to tip (object units), scaled by y; never less than 2 * radius

    void DeclareFields(FieldVisitor& fields) override;

private:
    ColliderShape BuildShape() const override;
    Vector4 ShapeFields() const override { return Vector4(radius, height, 0.0f, 0.0f); }
};

}  // namespace engine
