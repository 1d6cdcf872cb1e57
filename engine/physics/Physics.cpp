/*
 * Forwards ray casts to the current physics world and keeps no state; both forms end in the same
 * query.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::Physics {

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
             uint32_t layerMask, TriggerQuery triggers) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, hit, layerMask,
                                           triggers);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
             TriggerQuery triggers) {
    // Callers of this form want just the yes or no, so the hit details are dropped.
    RaycastHit ignored;
    return Raycast(origin, direction, maxDistance, ignored, layerMask, triggers);
}

}  // namespace engine::Physics
