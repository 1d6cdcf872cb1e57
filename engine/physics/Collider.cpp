#include "engine/physics/Collider.h"

#include "engine/content/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsGeometry_local.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

struct Collider::ShapeCache {
    bool filled = false;
    uint64_t worldVersion = 0;
    Vector3 center{0.0f};
    Vector4 fields{0.0f};
    ColliderShape shape;
    Bounds bounds;
    uint64_t serial = 0;
};

// The owner is not attached yet; registering needs only the collider itself.
Collider::Collider()
    : world(&Runtime::Current().GetService<PhysicsWorld>()),
      shapeCache(std::make_unique<ShapeCache>()) {
    world->Register(*this);
}

// The world outlives every object of its runtime, so it is still there to forget us.
Collider::~Collider() {
    world->Unregister(*this);
}

void Collider::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    enabled = value;
    if (!enabled) {
        world->DropContactsOf(*this);
    }
}

bool Collider::IsLive() const {
    return enabled && !IsDestroyed() && Owner().ActiveInHierarchy();
}

Bounds Collider::WorldBounds() const {
    return ShapeBounds();
}

const ColliderShape& Collider::Shape() const {
    ShapeCache& cache = *shapeCache;
    const uint64_t worldVersion = GetTransform().WorldVersion();
    const Vector4 fields = ShapeFields();
    if (!cache.filled || cache.worldVersion != worldVersion || cache.center != center ||
        cache.fields != fields) {
        cache.shape = BuildShape();
        cache.bounds = Geometry::ComputeBounds(cache.shape);
        cache.worldVersion = worldVersion;
        cache.center = center;
        cache.fields = fields;
        cache.filled = true;
        // One counter for every collider: a number is never handed out twice in a run.
        static uint64_t lastSerial = 0;
        cache.serial = ++lastSerial;
    }
    return cache.shape;
}

Collider::ShapeView Collider::CurrentShape() const {
    const ColliderShape& shape = Shape();
    return {&shape, &shapeCache->bounds, shapeCache->serial};
}

const Bounds& Collider::ShapeBounds() const {
    Shape();
    return shapeCache->bounds;
}

void Collider::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("isTrigger", isTrigger);
    fields.Field("center", center);
}

}  // namespace engine
