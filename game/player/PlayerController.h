// The player's character: walks where the joystick points (turned 45 degrees to match the
// camera), turns to face its way, falls under gravity, carries a wobbling stack with its arms
// raised around it, and plays footsteps in time with the walk.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/CharacterMover.h"
#include "game/carrying/WobblingStack.h"

namespace game {

class PlayerController : public engine::Behaviour {
public:
    static PlayerController* instance() { return current.Get(); }

    // Designer fields
    float baseSpeed = 3.0f;      // world units per second before upgrades
    float rotateSpeed = 360.0f;  // degrees per second
    int32_t baseCapacity = 5;    // items before upgrades
    std::vector<engine::AssetRef<engine::AudioClip>> footsteps;
    engine::Ref<WobblingStack> stack;
    engine::ObjectRef leftHandTarget;
    engine::ObjectRef rightHandTarget;

    // Most items the player may carry; 0 until the first stats update.
    int32_t Capacity = 0;
    // While true the player ignores input and does not move at all, gravity included.
    bool flag = false;
    static constexpr float gravityValue = -9.81f;  // world units per second squared

    WobblingStack* Stack() const { return stack.Get(); }
    float MoveSpeed() const { return moveSpeed; }
    float IKWeight() const { return IK_Weight; }
    // Speed and capacity from the restaurant's upgrade levels.
    void UpdateStats();

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnAnimationEvent(std::string_view name, float clipWeight) override;
    void OnAnimatorIK(int layerIndex) override;

private:
    static engine::Ref<PlayerController> current;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::CharacterMover> controller;
    engine::Ref<engine::AudioSource> audioSource;
    float moveSpeed = 0.0f;
    engine::Vector3 movement{0.0f};
    engine::Vector3 velocity{0.0f};
    bool isGrounded = false;
    float IK_Weight = 0.0f;
};

}  // namespace game
