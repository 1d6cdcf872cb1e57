#include "engine/physics/Collider.h"

#include "engine/content/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsGeometry_local.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The owner is not attached yet; registering needs only the collider itself.
Collider::Collider() : world(&Runtime::Current().GetService<PhysicsWorld>()) {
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
    return Geometry::ComputeBounds(BuildShape());
}

void Collider::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("isTrigger", isTrigger);
    fields.Field("center", center);
}

}  // namespace engine
