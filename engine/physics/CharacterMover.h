// The player's body: a capsule that moves its object on request, blocked by and sliding along
// every solid collider, and that knows whether it stands on something. It is also a solid body
// for trigger contacts.
#pragma once

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

// Which sides of the capsule were blocked during a move.
enum class CollisionFlags : uint8_t {
    None = 0,
    Sides = 1,  // a wall, or a slope steeper than the slope limit
    Above = 2,  // a ceiling
    Below = 4,  // a floor, an object's top, or a slope within the slope limit
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(flag)) != 0;
}

class CharacterMover final : public Collider {
public:
    CharacterMover();

    // Designer fields (center, inherited, defaults to (0, 0.9, 0): feet at the object's origin)
    float radius = 0.3f;       // object units
    float height = 1.8f;       // tip to tip (object units); never less than 2 * radius
    float stepOffset = 0.3f;   // world units; kept for content, ledges are not climbed yet
    float skinWidth = 0.02f;   // world units within which a surface still counts as touched
    float slopeLimit = 45.0f;  // degrees; steeper surfaces block like walls [Limits: 0..90]

    // Moves the object by `motion` (world units), stopped by and sliding along every enabled
    // solid collider except those of its own object and children. Long moves are taken in
    // steps shorter than the radius, so nothing thinner than that is passed through.
    CollisionFlags Move(Vector3 motion);
    // The last move ended standing on something.
    bool IsGrounded() const { return HasFlag(lastFlags, CollisionFlags::Below); }
    CollisionFlags LastFlags() const { return lastFlags; }
    // Displacement of the last move over the frame time (world units per second).
    Vector3 Velocity() const { return velocity; }

    void DeclareFields(FieldVisitor& fields) override;

private:
    ColliderShape BuildShape() const override;
    Vector4 ShapeFields() const override { return Vector4(radius, height, 0.0f, 0.0f); }
    bool ActsAsTrigger() const override { return false; }

    CollisionFlags lastFlags = CollisionFlags::None;
    Vector3 velocity{0.0f};
};

}  // namespace engine
