/*
 * Turns the input axes into walking, facing and falling, and drives the walk animation, footstep
 * sounds and the hands' hold on the stack. Awake caches the components that the other methods use,
 * and UpdateStats derives speed and capacity at start and again on each upgrade. Update does the
 * work of a frame unless flag is set, which other code uses to freeze the player.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/carrying/CarryingHands.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(PlayerController);

engine::Ref<PlayerController> PlayerController::current;

namespace {
constexpr float SpeedPerLevel = 0.2f;
constexpr int32_t CapacityPerLevel = 3;
constexpr float StepWeightThreshold = 0.5f;  // steps of a clip being blended out are skipped
}  // namespace

void PlayerController::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("baseSpeed", baseSpeed);
    fields.Field("rotateSpeed", rotateSpeed);
    fields.Field("baseCapacity", baseCapacity);
    fields.Field("footsteps", footsteps);
    fields.Field("stack", stack);
    fields.Field("leftHandTarget", leftHandTarget);
    fields.Field("rightHandTarget", rightHandTarget);
}

void PlayerController::Awake() {
    // The last one to wake takes over current.
    current = this;
    animator = Owner().GetComponent<engine::Animator>();
    controller = Owner().GetComponent<engine::CharacterMover>();
    audioSource = Owner().GetComponent<engine::AudioSource>();
}

void PlayerController::Start() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUpgrade.Subscribe(*this, [this] { UpdateStats(); });
    }
    // The subscription only reports later upgrades, so the starting values are computed here,
    // before Update needs moveSpeed.
    UpdateStats();
}

void PlayerController::UpdateStats() {
    RestaurantManager* manager = RestaurantManager::Instance();
    const int32_t speedLevel = manager ? manager->Data().PlayerSpeed : 0;
    const int32_t capacityLevel = manager ? manager->Data().PlayerCapacity : 0;
    // Computed from the base values each time, so repeated calls do not add up. A baseSpeed of 3
    // at level 2 gives 3.4, and a baseCapacity of 5 at level 2 gives 11. Without a manager both
    // levels count as 0.
    moveSpeed = baseSpeed + static_cast<float>(speedLevel) * SpeedPerLevel;
    Capacity = baseCapacity + capacityLevel * CapacityPerLevel;
}

void PlayerController::Update() {
    // Leaves before any move, so velocity keeps its value until the flag is cleared.
    if (flag) {
        return;
    }
    const float deltaTime = engine::Time::DeltaTime();
    engine::CharacterMover* mover = controller.Get();
    isGrounded = mover != nullptr && mover->IsGrounded();
    // Fall speed gathered on the ground is dropped; otherwise it would keep growing, and stepping
    // off an edge would start at that speed. Upward velocity is left alone.
    if (isGrounded && velocity.y < 0.0f) {
        velocity.y = 0.0f;
    }

    // The camera looks along the diagonal, so the joystick turns by 45 degrees about y.
    const float x = engine::Input::GetAxis("Horizontal");
    const float z = engine::Input::GetAxis("Vertical");
    constexpr float Diagonal = std::numbers::sqrt2_v<float> / 2.0f;
    // Input (0, 1) becomes about (0.71, 0, 0.71), and input (1, 0) becomes (0.71, 0, -0.71).
    movement = engine::Vector3(x * Diagonal + z * Diagonal, 0.0f, -x * Diagonal + z * Diagonal);
    const float length = glm::length(movement);
    // Scaled to unit length, so a half-pushed stick walks at full speed and a diagonal is no
    // faster. Near-zero input becomes exactly zero instead of being divided by a tiny length.
    movement = length < 1e-5f ? engine::Vector3(0.0f) : movement / length;

    if (mover != nullptr) {
        mover->Move(movement * deltaTime * moveSpeed);
    }
    // The vector has length one or zero by now, so this separates input from none and keeps a zero
    // direction out of LookRotation.
    const bool moving = glm::dot(movement, movement) >= 1e-10f;
    if (moving) {
        engine::Transform& transform = GetTransform();
        transform.SetRotation(engine::Quat::RotateTowards(
            transform.Rotation(), engine::Quat::LookRotation(movement), rotateSpeed * deltaTime));
    }
    // Frame time enters twice: here it turns acceleration into speed, and in the Move below speed
    // into distance.
    velocity.y += gravityValue * deltaTime;
    if (mover != nullptr) {
        mover->Move(velocity * deltaTime);
    }
    if (engine::Animator* walking = animator.Get()) {
        walking->SetBool("IsMoving", moving);
    }
}

void PlayerController::OnAnimationEvent(std::string_view name, float clipWeight) {
    // The empty check also protects the pick below, whose upper bound would otherwise be -1.
    if (name != "Footstep" || clipWeight < StepWeightThreshold || footsteps.empty()) {
        return;
    }
    engine::AudioSource* source = audioSource.Get();
    if (source == nullptr) {
        return;
    }
    const int pick = engine::Random::Shared().Range(0, static_cast<int>(footsteps.size()) - 1);
    source->SetClip(footsteps[static_cast<size_t>(pick)].Get());
    source->Play();
}

void PlayerController::OnAnimatorIK(int) {
    HoldCarriedStack(IK_Weight, stack.Get(), animator.Get(), leftHandTarget, rightHandTarget);
}

}  // namespace game
