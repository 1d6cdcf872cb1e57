// Marks a static box the navigation mesh leaves out (walls, counters, machines, tables), in its
// object's local space (rotation and scale honoured). Read once per scene, inactive objects
// included: a station not yet bought already blocks, so the mesh never changes as it appears.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavObstacle final : public Component {
public:
    // Designer fields
    Vector3 center{0.0f};  // box centre, object units
    Vector3 size{1.0f};    // edge lengths, object units

    void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace engine
