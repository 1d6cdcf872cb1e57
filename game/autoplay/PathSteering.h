// Follows a walk planned on the navigation mesh: from where the character stands and the path's
// corners, the flat direction to push toward, and when the walk has arrived. Pure geometry, so
// the bot's walking can be tested without a scene.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace game {

class PathSteering {
public:
    // Within this of an inner corner (world units), the walk aims at the next one.
    static constexpr float CornerRadius = 0.3f;

    // A new walk: the corners from the path query, start first. An empty list is no walk.
    void SetPath(std::vector<engine::Vector3> corners);
    void Clear();
    bool HasPath() const { return !corners.empty(); }
    const std::vector<engine::Vector3>& Corners() const { return corners; }
    engine::Vector3 End() const { return corners.empty() ? engine::Vector3(0.0f) : corners.back(); }

    // The unit direction on the ground (y 0) to walk from `position`, or zero once within
    // `arriveRadius` (world units, > 0) of the last corner on the ground plane. Passing an inner
    // corner, or coming within CornerRadius of it, moves on to the next.
    engine::Vector3 Steer(engine::Vector3 position, float arriveRadius);
    bool Arrived(engine::Vector3 position, float arriveRadius) const;
    // World units along the rest of the walk from `position`, on the ground plane.
    float RemainingLength(engine::Vector3 position) const;

private:
    std::vector<engine::Vector3> corners;
    size_t next = 0;  // the corner aimed at
};

// The joystick push (x right, y up the screen, length 1) that walks a player along the world
// direction `walk`, for a camera that looks along the ground turned `cameraYawDegrees` about
// y from world +z (the player turns the joystick by the same angle). Zero for a zero walk.
engine::Vector2 JoystickForWalk(engine::Vector3 walk, float cameraYawDegrees);

}  // namespace game
