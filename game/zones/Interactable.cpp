/*
 * Turns trigger contacts with the player into the enter and exit hooks of the derived zone.
 * OnTriggerEnter records the player and the collider, LeaveZone calls the exit hook and clears
 * them, and the inside flag marks the visit as open in between. Update checks an open visit every
 * frame and OnDisable closes one, so a derived class overriding either must call the base version.
 */
#include "game/zones/Interactable.h"

#include <algorithm>

#include "engine/content/Validation.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/PlayerController.h"

namespace game {

namespace {
constexpr const char* PlayerTag = "Player";
}  // namespace

void Interactable::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    const auto colliders = Owner().GetComponents<engine::Collider>();
    const bool hasTrigger =
        std::any_of(colliders.begin(), colliders.end(),
                    [](const engine::Collider* each) { return each->isTrigger; });
    if (!hasTrigger) {
        context.Error("zone",
                      "a zone needs a trigger collider on its own object: add a BoxCollider "
                      "with \"isTrigger\": true");
    }
}

void Interactable::OnTriggerEnter(engine::Collider& other) {
    if (!other.Owner().CompareTag(PlayerTag)) {
        return;
    }
    PlayerController* found = other.Owner().GetComponent<PlayerController>();
    currentPlayer = found;
    playerCollider = found ? &other : nullptr;
    // The handles and the flag are set before the hook runs, so OnPlayerEnter can already use
    // player(). A tagged object without a PlayerController starts no visit.
    inside = found != nullptr;
    if (inside) {
        OnPlayerEnter();
    }
}

void Interactable::OnTriggerExit(engine::Collider& other) {
    if (!other.Owner().CompareTag(PlayerTag)) {
        return;
    }
    LeaveZone();
}

void Interactable::Update() {
    EndStaleContact();
}

void Interactable::OnDisable() {
    if (inside) {
        LeaveZone();
    }
}

void Interactable::EndStaleContact() {
    if (!inside) {
        return;
    }
    const engine::Collider* collider = playerCollider.Get();
    // The visit goes on only while the collider, the player and the contact all remain; losing one
    // of them is enough to end it.
    if (collider != nullptr && currentPlayer && StillTouching(*collider)) {
        return;
    }
    LeaveZone();
}

bool Interactable::StillTouching(const engine::Collider& other) const {
    if (!other.IsLive()) {
        return false;
    }
    const auto& physics = engine::Runtime::Current().GetService<engine::PhysicsWorld>();
    const auto own = Owner().GetComponents<engine::Collider>();
    return std::any_of(own.begin(), own.end(), [&](const engine::Collider* trigger) {
        return physics.AreTouching(*trigger, other);
    });
}

void Interactable::LeaveZone() {
    // The hook runs before the handles are cleared, so it can still reach the player, though
    // player() may be null if that object is already gone.
    OnPlayerExit();
    currentPlayer = nullptr;
    playerCollider = nullptr;
    inside = false;
}

}  // namespace game
