// World-space collision shapes and the queries the physics layer runs on them: overlap tests,
// penetration of the character's capsule, and ray hits. Private to engine/physics.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

// A collider's shape in world space. Spheres are capsules whose segment is a point.
struct ColliderShape {
    enum class Kind { Box, Capsule };
    Kind kind = Kind::Box;
    // Box: centre, unit axes and half extents (world units) along them.
    Vector3 center{0.0f};
    Vector3 axes[3] = {Vec3::Right, Vec3::Up, Vec3::Forward};
    Vector3 halfExtents{0.0f};
    // Capsule: the core segment from `a` to `b` and the radius (world units) around it.
    Vector3 a{0.0f};
    Vector3 b{0.0f};
    float radius = 0.0f;
};

namespace Geometry {

// Shapes from an object's local-to-world matrix and local dimensions (object units).
ColliderShape MakeBox(const Matrix4& localToWorld, Vector3 center, Vector3 size);
ColliderShape MakeSphere(const Matrix4& localToWorld, Vector3 center, float radius);
// Along the local y axis; `height` is tip to tip, never shorter than the diameter.
ColliderShape MakeCapsule(const Matrix4& localToWorld, Vector3 center, float radius, float height);

Bounds ComputeBounds(const ColliderShape& shape);
bool BoundsOverlap(const Bounds& first, const Bounds& second);
// Touching counts as overlapping.
bool ShapesOverlap(const ColliderShape& first, const ColliderShape& second);

// How far a capsule (segment `a`-`b`, `radius`) sinks into `other`: `normal` (unit) points out
// of `other` towards the capsule, moving the capsule by `normal * depth` separates them. Also
// gives the gap as a negative depth when they are apart by less than `reach` (world units);
// false when farther.
bool CapsuleContact(Vector3 a, Vector3 b, float radius, const ColliderShape& other, float reach,
                    Vector3& normal, float& depth);

struct RayHit {
    float distance = 0.0f;  // world units along the ray
    Vector3 normal{0.0f};   // unit, facing the ray's origin
};
// `direction` is unit. A ray starting inside the shape hits at distance 0 with the normal
// facing back along the ray.
bool RayShape(Vector3 origin, Vector3 direction, float maxDistance, const ColliderShape& shape,
              RayHit& hit);

}  // namespace Geometry

}  // namespace engine
