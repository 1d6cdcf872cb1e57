// An ordered set of points: the direct children of its object, in child order. Machines'
// traveling decorations, the counter's queue, the drive-thru lane and cars follow them.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace game {

class Waypoints : public engine::Behaviour {
public:
    size_t Count() const;
    // The child at `index` [Limits: 0 <= index < Count()].
    engine::Transform& GetPoint(size_t index) const;
    // World positions of every child, in child order; a new list each call.
    std::vector<engine::Vector3> GetPoints() const;
};

}  // namespace game
