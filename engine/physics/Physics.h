// Scene queries against the colliders: ray casts with a layer mask, optionally hitting
// triggers.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Collider;

// Whether a query sees trigger colliders.
enum class TriggerQuery { Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;  // valid until the end of the frame; keep a Ref beyond it
    Vector3 point{0.0f};           // world position of the hit
    Vector3 normal{0.0f};          // unit surface normal facing the ray's origin
    float distance = 0.0f;         // world units from the origin; 0 when it starts inside
};

namespace Physics {

inline constexpr uint32_t AllLayers = 0xFFFFFFFFu;

// The nearest enabled collider on an active object, on a layer in `layerMask` (bit i is layer
// i), within `maxDistance` (world units) of `origin` along `direction` (need not be unit). A ray
// starting inside a shape hits it at distance 0. False for a zero direction.
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
             uint32_t layerMask = AllLayers, TriggerQuery triggers = TriggerQuery::Ignore);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask = AllLayers,
             TriggerQuery triggers = TriggerQuery::Ignore);

}  // namespace Physics

}  // namespace engine
