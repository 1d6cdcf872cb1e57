// Marks a floor the navigation mesh may cover: the top face of a box in its object's local space
// (rotation and scale honoured). Read once per scene, inactive objects included.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavWalkable final : public Component {
public:
    // Designer fields
    Vector3 center{0.0f};              // box centre, object units
    Vector3 size{10.0f, 0.2f, 10.0f};  // edge lengths, object units; only the top face is walked

    void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace engine
