// Base of the colliders: the shape a scene object takes in physics, for trigger contacts, ray
// casts and the character mover. Tag and layer come from the owning object.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
struct ColliderShape;

// An axis-aligned box in world space.
struct Bounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};
};

class Collider : public Component {
public:
    ~Collider() override;

    // Designer fields
    bool isTrigger = false;  // reports contacts instead of blocking
    Vector3 center{0.0f};    // offset of the shape from the object's origin (object units)

    // A disabled collider takes part in nothing; disabling it ends its contacts without a leave
    // report.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, not destroyed, and its object active in the hierarchy.
    bool IsLive() const;

    // World-space box around the shape at the object's current pose.
    Bounds WorldBounds() const;

    void DeclareFields(FieldVisitor& fields) override;

protected:
    Collider();

private:
    friend class PhysicsWorld;
    friend class CharacterMover;
    struct ShapeCache;

    // The shape at the object's current world position, rotation and scale.
    virtual ColliderShape BuildShape() const = 0;
    // The shape's own fields besides `center` (size; radius and height), unused ones 0.
    virtual Vector4 ShapeFields() const = 0;
    // Characters' bodies block even if their trigger flag was set by mistake.
    virtual bool ActsAsTrigger() const { return isTrigger; }
    // BuildShape's answer and its bounds, kept until the object's world pose, `center` or a
    // shape field changes: most colliders never move.
    const ColliderShape& Shape() const;
    const Bounds& ShapeBounds() const;
    // All three at once, checked once: the shape, its bounds and a number that changes each
    // time the shape is rebuilt (equal numbers mean the same shape).
    struct ShapeView {
        const ColliderShape* shape;
        const Bounds* bounds;
        uint64_t serial;
    };
    ShapeView CurrentShape() const;

    PhysicsWorld* world;
    bool enabled = true;
    std::unique_ptr<ShapeCache> shapeCache;
    // The last contact pass that found it live, with its shape and trigger flag then, and
    // nothing dropped its contacts since: two colliders both unchanged since that pass touch
    // exactly as they did.
    uint64_t contactPass = 0;
    uint64_t contactShape = 0;
    bool contactTrigger = false;
};

}  // namespace engine
