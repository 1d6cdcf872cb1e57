/*
 * Reads the points from the object's child transforms on each call and stores none, so a child
 * added or moved shows in the next result.
 */
#include "game/stations/Waypoints.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(Waypoints);

size_t Waypoints::Count() const {
    return GetTransform().ChildCount();
}

engine::Transform& Waypoints::GetPoint(size_t index) const {
    return GetTransform().GetChild(index);
}

std::vector<engine::Vector3> Waypoints::GetPoints() const {
    std::vector<engine::Vector3> points;
    const engine::Transform& own = GetTransform();
    points.reserve(own.ChildCount());
    for (size_t index = 0; index < own.ChildCount(); ++index) {
        // Copied values: unlike GetPoint's transform, they do not follow a child that moves later.
        points.push_back(own.GetChild(index).Position());
    }
    return points;
}

}  // namespace game
