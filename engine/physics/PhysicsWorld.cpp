// Collider registry, trigger contacts and scene queries.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsGeometry_local.h"

namespace engine {

// The shape is the collider's cached one: nothing moves between collecting and sweeping.
struct PhysicsWorld::LiveCollider {
    Collider* collider;
    const ColliderShape* shape;
    Bounds bounds;
    bool trigger;
    bool settled;  // live, with the same shape and trigger flag, in the last pass too
};

namespace {

bool OnLayerMask(const Collider& collider, uint32_t layerMask) {
    const int layer = collider.Owner().Layer();
    return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
}

bool ContactOrder(uint64_t triggerA, uint64_t otherA, uint64_t triggerB, uint64_t otherB) {
    return triggerA != triggerB ? triggerA < triggerB : otherA < otherB;
}

}  // namespace

namespace {
// Only one runtime exists at a time, so at most one world.
PhysicsWorld* currentWorld = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld(Runtime& runtime) {
    runtime.AddPhaseHandler(FramePhase::Physics, [this] { UpdateContacts(); });
    currentWorld = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (currentWorld == this) {
        currentWorld = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Current() {
    return currentWorld != nullptr ? *currentWorld : Runtime::Current().GetService<PhysicsWorld>();
}

// ---- Registry -------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& collider) {
    colliders.push_back(&collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
    std::erase(colliders, &collider);
    DropContactsOf(collider);
}

void PhysicsWorld::DropContactsOf(Collider& collider) {
    collider.contactPass = 0;
    DropContactsOf(collider.CreationSerial());
}

void PhysicsWorld::DropContactsOf(uint64_t serial) {
    std::erase_if(contacts, [serial](const Contact& contact) {
        return contact.triggerSerial == serial || contact.otherSerial == serial;
    });
}

bool PhysicsWorld::AreTouching(const Collider& trigger, const Collider& other) const {
    return std::any_of(contacts.begin(), contacts.end(), [&](const Contact& contact) {
        return contact.trigger.Get() == &trigger && contact.other.Get() == &other;
    });
}

// ---- Trigger contacts -----------------------------------------------------------------------

bool PhysicsWorld::WereTouching(uint64_t triggerSerial, uint64_t otherSerial) const {
    const auto at =
        std::lower_bound(contacts.begin(), contacts.end(), std::pair(triggerSerial, otherSerial),
                         [](const Contact& contact, const std::pair<uint64_t, uint64_t>& wanted) {
                             return ContactOrder(contact.triggerSerial, contact.otherSerial,
                                                 wanted.first, wanted.second);
                         });
    return at != contacts.end() && at->triggerSerial == triggerSerial &&
           at->otherSerial == otherSerial;
}

void PhysicsWorld::UpdateContacts() {
    ++pass;
    live.clear();
    for (Collider* collider : colliders) {
        if (collider->IsLive()) {
            const Collider::ShapeView shape = collider->CurrentShape();
            const uint64_t shapeSerial = shape.serial;
            const bool trigger = collider->ActsAsTrigger();
            const bool settled = collider->contactPass != 0 && collider->contactPass + 1 == pass &&
                                 collider->contactShape == shapeSerial &&
                                 collider->contactTrigger == trigger;
            collider->contactPass = pass;
            collider->contactShape = shapeSerial;
            collider->contactTrigger = trigger;
            live.push_back({collider, shape.shape, *shape.bounds, trigger, settled});
        }
    }

    // Sort and sweep along x: only colliders whose x ranges meet are tested further.
    std::sort(live.begin(), live.end(), [](const LiveCollider& a, const LiveCollider& b) {
        return a.bounds.min.x < b.bounds.min.x;
    });
    found.clear();
    for (size_t first = 0; first < live.size(); ++first) {
        const LiveCollider& a = live[first];
        for (size_t second = first + 1;
             second < live.size() && live[second].bounds.min.x <= a.bounds.max.x; ++second) {
            const LiveCollider& b = live[second];
            if (a.trigger == b.trigger || &a.collider->Owner() == &b.collider->Owner() ||
                !Geometry::BoundsOverlap(a.bounds, b.bounds)) {
                continue;
            }
            Collider* trigger = a.trigger ? a.collider : b.collider;
            Collider* other = a.trigger ? b.collider : a.collider;
            const uint64_t triggerSerial = trigger->CreationSerial();
            const uint64_t otherSerial = other->CreationSerial();
            // Neither moved nor changed: the last pass's answer stands.
            const bool touching = a.settled && b.settled
                                      ? WereTouching(triggerSerial, otherSerial)
                                      : Geometry::ShapesOverlap(*a.shape, *b.shape);
            if (touching) {
                found.push_back({trigger, other, triggerSerial, otherSerial});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Contact& a, const Contact& b) {
        return ContactOrder(a.triggerSerial, a.otherSerial, b.triggerSerial, b.otherSerial);
    });

    // Both lists are in contact order: walk them together. A contact that lost a side (gone,
    // inactive, disabled, no longer a trigger) ends silently; one whose shapes parted ends with
    // a leave report.
    std::vector<Contact> leaving;
    std::vector<Contact> entering;
    size_t previous = 0;
    size_t current = 0;
    while (previous < contacts.size() || current < found.size()) {
        const bool takePrevious =
            current == found.size() ||
            (previous < contacts.size() &&
             ContactOrder(contacts[previous].triggerSerial, contacts[previous].otherSerial,
                          found[current].triggerSerial, found[current].otherSerial));
        if (takePrevious) {
            const Contact& ended = contacts[previous++];
            if (BothLive(ended) && ended.trigger->ActsAsTrigger() &&
                !ended.other->ActsAsTrigger()) {
                leaving.push_back(ended);
            }
            continue;
        }
        const bool continuing = previous < contacts.size() &&
                                contacts[previous].triggerSerial == found[current].triggerSerial &&
                                contacts[previous].otherSerial == found[current].otherSerial;
        if (continuing) {
            ++previous;
        } else {
            entering.push_back(found[current]);
        }
        ++current;
    }
    contacts.swap(found);

    // Hooks may move, destroy or deactivate anything, or disable colliders (which drops their
    // contacts from `contacts`); the lists above are our own copies.
    for (const Contact& contact : leaving) {
        if (BothLive(contact)) {
            SendContactHooks(contact, false);
        }
    }
    for (const Contact& contact : entering) {
        if (BothLive(contact)) {
            SendContactHooks(contact, true);
            continue;
        }
        // An earlier hook took a side away before it heard of the contact: it never began,
        // and a side that is not live has no contacts at all.
        Collider* trigger = contact.trigger.Get();
        Collider* lost = trigger && trigger->IsLive() ? contact.other.Get() : trigger;
        if (lost != nullptr) {
            lost->contactPass = 0;
        }
        DropContactsOf(trigger && trigger->IsLive() ? contact.otherSerial : contact.triggerSerial);
    }
}

bool PhysicsWorld::BothLive(const Contact& contact) {
    const Collider* trigger = contact.trigger.Get();
    const Collider* other = contact.other.Get();
    return trigger && other && trigger->IsLive() && other->IsLive();
}

void PhysicsWorld::SendContactHooks(const Contact& contact, bool entering) {
    // Both sides hear of it, the trigger's object first. Once begun, the report still reaches
    // the other side if a hook disables a collider; behaviours that a hook deactivated or
    // destroyed are skipped, so each call re-checks what the previous one may have changed.
    const Ref<Collider> sides[2][2] = {{contact.trigger, contact.other},
                                       {contact.other, contact.trigger}};
    for (const auto& [own, other] : sides) {
        Collider* ownCollider = own.Get();
        if (ownCollider == nullptr || other.Get() == nullptr) {
            return;
        }
        std::vector<Ref<Behaviour>> listeners;
        for (Behaviour* behaviour : ownCollider->Owner().GetComponents<Behaviour>()) {
            listeners.emplace_back(behaviour);
        }
        for (const Ref<Behaviour>& listener : listeners) {
            Behaviour* behaviour = listener.Get();
            Collider* otherCollider = other.Get();
            if (behaviour == nullptr || otherCollider == nullptr ||
                !behaviour->IsActiveAndEnabled()) {
                continue;
            }
            if (entering) {
                behaviour->OnTriggerEnter(*otherCollider);
            } else {
                behaviour->OnTriggerExit(*otherCollider);
            }
        }
    }
}

// ---- Queries --------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, TriggerQuery triggers) const {
    hit = RaycastHit{};
    const Vector3 unit = Vec3::Normalized(direction);
    if (unit == Vec3::Zero || !(maxDistance >= 0.0f)) {
        return false;
    }
    const bool withTriggers = triggers == TriggerQuery::Collide;
    bool any = false;
    float nearest = maxDistance;
    for (Collider* collider : colliders) {
        // The cheap filters first: most rays look at one layer only.
        if (!OnLayerMask(*collider, layerMask) || (collider->ActsAsTrigger() && !withTriggers) ||
            !collider->IsLive()) {
            continue;
        }
        Geometry::RayHit shapeHit;
        if (!Geometry::RayShape(origin, unit, nearest, collider->Shape(), shapeHit)) {
            continue;
        }
        // Ties go to the older collider (the registry is in creation order).
        if (any && shapeHit.distance == nearest) {
            continue;
        }
        any = true;
        nearest = shapeHit.distance;
        hit.collider = collider;
        hit.distance = shapeHit.distance;
        hit.normal = shapeHit.normal;
        hit.point = origin + unit * shapeHit.distance;
    }
    return any;
}

void PhysicsWorld::CollectSolids(const Bounds& area, const CharacterMover& exclude,
                                 std::vector<ColliderShape>& shapes) const {
    const Transform& self = exclude.GetTransform();
    for (Collider* collider : colliders) {
        if (collider->ActsAsTrigger() || !collider->IsLive() ||
            !Geometry::BoundsOverlap(area, collider->ShapeBounds()) ||
            collider->GetTransform().IsChildOf(self)) {
            continue;
        }
        shapes.push_back(collider->Shape());
    }
}

}  // namespace engine
