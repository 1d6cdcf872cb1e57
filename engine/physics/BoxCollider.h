// A box collider: an oriented box that follows its object's position, rotation and scale.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    Vector3 size{1.0f};  // edge lengths along the object's axes (object units)

    void DeclareFields(FieldVisitor& fields) override;

private:
    ColliderShape BuildShape() const override;
    Vector4 ShapeFields() const override { return Vector4(size, 0.0f); }
};

}  // namespace engine
