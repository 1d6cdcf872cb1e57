// Collide-and-slide for the character's capsule: the move is cut into steps shorter than the
// radius, and after each step the capsule is pushed out of whatever it sank into, losing the
// part of its motion that went into the surface.
#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsGeometry_local.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(CharacterMover);

namespace {

// Sinking less than this (world units) is resting contact, not something to push out of.
constexpr float ContactEpsilon = 1e-5f;
// Push-out rounds per step; two walls of a corner settle in two or three.
constexpr int ResolveRounds = 4;
// Shortest step (world units), so a tiny capsule does not cut a move into endless steps.
constexpr float MinStep = 0.01f;
// More steps than this is a teleport rather than a move.
constexpr int MaxSteps = 4096;
// Surfaces facing down at least this much (cosine against down) are ceilings.
constexpr float CeilingCosine = 0.5f;
// Pushing up or level needs the normal to lean that way at least this much (cosine), else the
// push out would be far longer than the depth.
constexpr float MinShare = 0.5f;

CollisionFlags Classify(Vector3 normal, float groundCosine) {
    if (normal.y >= groundCosine) {
        return CollisionFlags::Below;
    }
    if (normal.y <= -CeilingCosine) {
        return CollisionFlags::Above;
    }
    return CollisionFlags::Sides;
}

// Ground lifts straight up, so standing on a slope does not creep down it and walking into a
// gentle slope climbs it. A wall or a too-steep slope pushes back level, so walking into it
// never climbs it. Anything else (ceilings, near-vertical pushes) pushes along the normal.
void ChoosePush(Vector3 normal, CollisionFlags side, float depth, Vector3& push, float& distance) {
    push = normal;
    distance = depth;
    const Vector3 level(normal.x, 0.0f, normal.z);
    const float levelShare = glm::length(level);
    if (side == CollisionFlags::Below && normal.y >= MinShare) {
        push = Vec3::Up;
        distance = depth / normal.y;
    } else if (side == CollisionFlags::Sides && normal.y > 0.0f && levelShare >= MinShare) {
        push = level / levelShare;
        distance = depth / levelShare;
    }
}

Bounds Union(const Bounds& first, const Bounds& second) {
    return {glm::min(first.min, second.min), glm::max(first.max, second.max)};
}

bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

CharacterMover::CharacterMover() {
    center = Vector3(0.0f, 0.9f, 0.0f);
}

void CharacterMover::DeclareFields(FieldVisitor& fields) {
    // A mover is always a solid body, so it offers no trigger flag.
    Component::DeclareFields(fields);
    fields.Field("center", center);
    fields.Field("radius", radius);
    fields.Field("height", height);
    fields.Field("stepOffset", stepOffset);
    fields.Field("skinWidth", skinWidth);
    fields.Field("slopeLimit", slopeLimit);
}

ColliderShape CharacterMover::BuildShape() const {
    return Geometry::MakeCapsule(GetTransform().LocalToWorldMatrix(), center, radius, height);
}

CollisionFlags CharacterMover::Move(Vector3 motion) {
    lastFlags = CollisionFlags::None;
    velocity = Vec3::Zero;
    if (!IsLive()) {
        Log::Warning("CharacterMover on '" + Owner().Path() +
                     "' was asked to move while disabled or inactive; enable it first.");
        return lastFlags;
    }
    if (!IsFinite(motion)) {
        Log::Error("CharacterMover on '" + Owner().Path() +
                   "' was asked to move by a non-finite motion; the move was ignored.");
        return lastFlags;
    }

    Transform& transform = GetTransform();
    const Vector3 start = transform.Position();
    const ColliderShape body = Shape();
    const Vector3 lowOffset = body.a - start;
    const Vector3 highOffset = body.b - start;
    const float bodyRadius = body.radius;
    const float skin = std::max(0.0f, skinWidth);
    const float groundCosine = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));

    // Everything the capsule could meet on the way; shapes hold still during a move.
    ColliderShape moved = body;
    moved.a += motion;
    moved.b += motion;
    Bounds area = Union(Geometry::ComputeBounds(body), Geometry::ComputeBounds(moved));
    area.min -= Vector3(bodyRadius + skin);
    area.max += Vector3(bodyRadius + skin);
    std::vector<ColliderShape> solids;
    world->CollectSolids(area, *this, solids);

    const float maxStep = std::max(0.5f * bodyRadius, MinStep);
    const float length = glm::length(motion);
    int steps = std::max(1, static_cast<int>(std::ceil(length / maxStep)));
    if (steps > MaxSteps) {
        Log::Warning("CharacterMover on '" + Owner().Path() + "' was asked to move " +
                     std::to_string(length) +
                     " units in one call; it may pass through walls. Set the position to "
                     "teleport instead.");
        steps = MaxSteps;
    }
    Vector3 step = motion / static_cast<float>(steps);

    CollisionFlags flags = CollisionFlags::None;
    Vector3 position = start;
    for (int index = 0; index < steps; ++index) {
        position += step;
        for (int round = 0; round < ResolveRounds; ++round) {
            bool pushed = false;
            for (const ColliderShape& solid : solids) {
                Vector3 normal;
                float depth;
                if (!Geometry::CapsuleContact(position + lowOffset, position + highOffset,
                                              bodyRadius, solid, 0.0f, normal, depth) ||
                    depth <= ContactEpsilon) {
                    continue;
                }
                const CollisionFlags side = Classify(normal, groundCosine);
                flags |= side;
                Vector3 push;
                float distance;
                ChoosePush(normal, side, depth, push, distance);
                position += push * distance;
                const float into = glm::dot(step, push);
                if (into < 0.0f) {
                    step -= push * into;
                }
                pushed = true;
            }
            if (!pushed) {
                break;
            }
        }
    }

    // Surfaces within the skin still count as touched unless the move was leaving them: a
    // character standing on a floor stays grounded while it walks.
    for (const ColliderShape& solid : solids) {
        Vector3 normal;
        float depth;
        if (Geometry::CapsuleContact(position + lowOffset, position + highOffset, bodyRadius, solid,
                                     skin, normal, depth) &&
            glm::dot(motion, normal) <= ContactEpsilon) {
            flags |= Classify(normal, groundCosine);
        }
    }

    transform.SetPosition(position);
    lastFlags = flags;
    const float deltaTime = Time::DeltaTime();
    velocity = deltaTime > 0.0f ? (position - start) / deltaTime : Vec3::Zero;
    return lastFlags;
}

}  // namespace engine
