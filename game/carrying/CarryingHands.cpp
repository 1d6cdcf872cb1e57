/*
 * Eases one weight toward holding or letting go and applies it to both hands, so they rise and
 * fall together.
 */
#include "game/carrying/CarryingHands.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void HoldCarriedStack(float& weight, const WobblingStack* carried, engine::Animator* body,
                      const engine::ObjectRef& leftHandTarget,
                      const engine::ObjectRef& rightHandTarget) {
    // A stack of 1 and a stack of 5 both give 1.
    const float target =
        std::clamp(static_cast<float>(carried ? carried->Height() : 0), 0.0f, 1.0f);
    // The weight moves even without a body, so the caller's value stays in step with the stack; a
    // full rise takes about 0.29 seconds.
    weight = engine::MoveTowards(weight, target, HandRaisePerSecond * engine::Time::DeltaTime());
    if (body == nullptr) {
        return;
    }
    auto hold = [&](engine::AvatarIKGoal goal, const engine::ObjectRef& handTarget) {
        if (engine::SceneObject* hand = handTarget.Get()) {
            body->SetIKPositionWeight(goal, weight);
            body->SetIKRotationWeight(goal, weight);
            body->SetIKPosition(goal, hand->GetTransform().Position());
            body->SetIKRotation(goal, hand->GetTransform().Rotation());
        }
    };
    hold(engine::AvatarIKGoal::LeftHand, leftHandTarget);
    hold(engine::AvatarIKGoal::RightHand, rightHandTarget);
}

}  // namespace game
