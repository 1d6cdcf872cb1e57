/*
 * Swings a door leaf with tweens. Opening is a relative turn whose sign depends on the side the
 * interactor stands on, while closing is an absolute turn back to zero rotation. Both first stop
 * whatever tween is running on the leaf, so the latest call wins, and the player hooks use the
 * same two methods as other callers.
 */
#include "game/zones/Door.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/tween/Tween.h"
#include "game/player/PlayerController.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(Door);

namespace {
constexpr float SamePlace = 1e-5f;  // world units: an interactor this close counts as in front
}  // namespace

void Door::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("doorTransform", doorTransform);
    fields.Field("openDuration", openDuration);
    fields.Field("closeDuration", closeDuration);
    fields.Field("openAngle", openAngle);
}

void Door::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    if (!doorTransform && !context.HasError("doorTransform")) {
        context.Error("doorTransform",
                      "a door needs the leaf that swings: name it (usually a "
                      "child of the door)");
    }
    const std::pair<const char*, float> durations[] = {{"openDuration", openDuration},
                                                       {"closeDuration", closeDuration}};
    for (const auto& [name, seconds] : durations) {
        // The negated comparison also catches NaN, which fails every comparison; isfinite rejects
        // infinity.
        if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
            context.Error(name, "a swing lasts 0 seconds or more, got " + std::to_string(seconds));
        }
    }
}

void Door::OpenDoor(const engine::SceneObject& interactor) {
    engine::SceneObject* leaf = doorTransform.Get();
    if (leaf == nullptr) {
        return;
    }
    const engine::Vector3 toInteractor =
        interactor.GetTransform().Position() - GetTransform().Position();
    const float distance = glm::length(toInteractor);
    // Dividing by a distance near zero would give a meaningless direction. The zero vector makes
    // the dot product 0, which counts as in front.
    const engine::Vector3 direction =
        distance < SamePlace ? engine::Vector3(0.0f) : toInteractor / distance;
    // With a forward of (0, 0, 1), an interactor 2 units ahead gives a dot product of 1 and a turn
    // of +90 degrees about y by default; 2 units behind gives -1 and -90.
    const float side = glm::dot(direction, GetTransform().Forward()) >= 0.0f ? 1.0f : -1.0f;
    engine::Tweens::Kill(*leaf);  // two swings at once would fight over the leaf
    engine::Tweens::LocalRotateBy(*leaf, openAngle * side, openDuration);
}

void Door::CloseDoor() {
    engine::SceneObject* leaf = doorTransform.Get();
    if (leaf == nullptr) {
        return;
    }
    engine::Tweens::Kill(*leaf);
    // The target is absolute, so the leaf ends at rest whichever way it had opened and however far
    // it had come.
    engine::Tweens::LocalRotateTo(*leaf, engine::Quat::Identity(), closeDuration)
        .SetEase(engine::Ease::OutBounce);
}

void Door::OnPlayerEnter() {
    if (PlayerController* entering = player()) {
        OpenDoor(entering->Owner());
    }
}

void Door::OnPlayerExit() {
    CloseDoor();
}

}  // namespace game
