#include "game/autoplay/PathSteering.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

engine::Vector3 Flat(engine::Vector3 v) {
    return engine::Vector3(v.x, 0.0f, v.z);
}

float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return glm::length(Flat(b - a));
}

}  // namespace

void PathSteering::SetPath(std::vector<engine::Vector3> path) {
    corners = std::move(path);
    // The first corner is where the walk starts: aim past it.
    next = corners.size() > 1 ? 1 : 0;
}

void PathSteering::Clear() {
    corners.clear();
    next = 0;
}

bool PathSteering::Arrived(engine::Vector3 position, float arriveRadius) const {
    return corners.empty() || FlatDistance(position, corners.back()) <= arriveRadius;
}

engine::Vector3 PathSteering::Steer(engine::Vector3 position, float arriveRadius) {
    if (Arrived(position, arriveRadius)) {
        return engine::Vector3(0.0f);
    }
    while (next + 1 < corners.size()) {
        const engine::Vector3 corner = corners[next];
        const engine::Vector3 from = next > 0 ? corners[next - 1] : position;
        const engine::Vector3 toCorner = Flat(corner - position);
        // Passed: the corner lies behind along the segment that leads to it. A slide along a
        // wall can carry the character past a corner it never came near.
        const bool passed = glm::dot(toCorner, Flat(corner - from)) <= 0.0f;
        if (glm::length(toCorner) > CornerRadius && !passed) {
            break;
        }
        ++next;
    }
    const engine::Vector3 toward = Flat(corners[next] - position);
    const float length = glm::length(toward);
    return length > 1e-5f ? toward / length : engine::Vector3(0.0f);
}

float PathSteering::RemainingLength(engine::Vector3 position) const {
    if (corners.empty()) {
        return 0.0f;
    }
    float length = FlatDistance(position, corners[next]);
    for (size_t corner = next; corner + 1 < corners.size(); ++corner) {
        length += FlatDistance(corners[corner], corners[corner + 1]);
    }
    return length;
}

engine::Vector2 JoystickForWalk(engine::Vector3 walk, float cameraYawDegrees) {
    const engine::Vector3 flat = Flat(walk);
    const float length = glm::length(flat);
    if (length < 1e-6f) {
        return engine::Vector2(0.0f);
    }
    // Undo the turn the player applies: world = R(yaw) * (x, up) with x right, up forward.
    const float yaw = cameraYawDegrees * std::numbers::pi_v<float> / 180.0f;
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    const engine::Vector3 d = flat / length;
    return engine::Vector2(d.x * c - d.z * s, d.x * s + d.z * c);
}

}  // namespace game
