// The physics system of a runtime: knows every collider, computes trigger contacts in the
// physics phase of each frame and answers ray casts and the character mover's queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class CharacterMover;
struct Bounds;
struct ColliderShape;

class PhysicsWorld final : public RuntimeService {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    // The current runtime's world, made on first use; ray casts come many times a frame, so
    // this skips the runtime's service search.
    static PhysicsWorld& Current();

    // Finds the trigger contacts that began and ended since the last pass and sends
    // OnTriggerEnter / OnTriggerExit to both sides. Runs in FramePhase::Physics.
    void UpdateContacts();
    // Contacts between a trigger and a solid collider that are under way.
    size_t ContactCount() const { return contacts.size(); }
    bool AreTouching(const Collider& trigger, const Collider& other) const;

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask, TriggerQuery triggers) const;

private:
    friend class Collider;
    friend class CharacterMover;

    // A trigger touching a solid collider; sorted by the creation order of both.
    struct Contact {
        Ref<Collider> trigger;
        Ref<Collider> other;
        uint64_t triggerSerial;
        uint64_t otherSerial;
    };
    struct LiveCollider;  // a collider with its shape for this pass

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void DropContactsOf(Collider& collider);
    void DropContactsOf(uint64_t colliderSerial);
    // Whether the pair were in contact after the last pass.
    bool WereTouching(uint64_t triggerSerial, uint64_t otherSerial) const;
    static bool BothLive(const Contact& contact);
    // Shapes of the live solid colliders whose bounds meet `area`, except those of `exclude`'s
    // object and its children.
    void CollectSolids(const Bounds& area, const CharacterMover& exclude,
                       std::vector<ColliderShape>& shapes) const;
    void SendContactHooks(const Contact& contact, bool entering);

    std::vector<Collider*> colliders;  // creation order
    std::vector<Contact> contacts;
    std::vector<LiveCollider> live;  // scratch for UpdateContacts
    std::vector<Contact> found;      // scratch for UpdateContacts
    uint64_t pass = 0;               // contact passes run
};

}  // namespace engine
