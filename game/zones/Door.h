// A door that swings open, away from whoever passes, and shuts with a bounce. The player opens
// it by walking into its zone; customers call OpenDoor and CloseDoor themselves.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "game/zones/Interactable.h"

namespace game {

class Door : public Interactable {
public:
    // Designer fields
    engine::ObjectRef doorTransform;               // the leaf that turns, at rest at zero rotation
    float openDuration = 0.4f;                     // seconds of the opening swing
    float closeDuration = 0.5f;                    // seconds of the closing swing
    engine::Vector3 openAngle{0.0f, 90.0f, 0.0f};  // degrees about the leaf's own axes

    // Adds openAngle to the leaf's rotation, turned over when `interactor` stands behind the
    // zone (against its forward direction), so the door opens away from it. A swing already
    // running stops where it is and the new one goes on from there.
    void OpenDoor(const engine::SceneObject& interactor);
    // Turns the leaf back to its rest rotation the shortest way, bouncing as it arrives.
    void CloseDoor();

    void OnPlayerEnter() override;
    void OnPlayerExit() override;

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
};

}  // namespace game
