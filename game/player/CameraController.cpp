/*
 * Moves its owner along with a target by translation alone: Start settles the target and measures
 * the offset once, and LateUpdate reapplies it without touching the rotation.
 */
#include "game/player/CameraController.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Runtime.h"
#include "game/player/PlayerController.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CameraController);

void CameraController::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("target", target);
}

void CameraController::Start() {
    if (!target) {
        if (PlayerController* player = engine::FindObjectOfType<PlayerController>()) {
            target = &player->Owner();
        }
    }
    if (engine::SceneObject* followed = target.Get()) {
        // Taken from where both stand at this moment: an owner at (0, 10, -10) and a target at (0,
        // 0, 2) give (0, 10, -12).
        offset = GetTransform().Position() - followed->GetTransform().Position();
    }
}

void CameraController::LateUpdate() {
    // After every frame tick, so the camera sees where the player ended up; no smoothing.
    if (engine::SceneObject* followed = target.Get()) {
        GetTransform().SetPosition(followed->GetTransform().Position() + offset);
    }
}

}  // namespace game
