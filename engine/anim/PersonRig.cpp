// PersonRig: procedural limb poses blended by the animator's state weights, and hand IK.
#include "engine/anim/PersonRig.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationGraph.h"
#include "engine/anim/Animator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(PersonRig);

namespace {
constexpr float TwoPi = 6.2831853f;

// Idle breathing: small enough to read as alive, not as waving.
constexpr float BreathRise = 0.006f;       // world units
constexpr float BreathArmDegrees = 3.0f;   // arms drift outwards on the in-breath
constexpr float BreathHeadDegrees = 1.5f;  // a slow nod

// Seated: thighs forward and shins down; hands rest towards the lap or the table.
constexpr float SitThighDegrees = 90.0f;
constexpr float SitKneeDegrees = 90.0f;
constexpr float SitArmDegrees = 35.0f;

// Eating: both hands rise from the table edge towards the mouth once per clip cycle.
constexpr float EatArmLowDegrees = 62.0f;
constexpr float EatArmLiftDegrees = 40.0f;
constexpr float EatArmInwardDegrees = 24.0f;
constexpr float EatHeadNodDegrees = 8.0f;

// Positive turns the limb's -y (where it hangs) towards its parent's +z.
Quaternion Pitch(float forwardDegrees) {
    return Quat::AngleAxis(-forwardDegrees, Vec3::Right);
}

// 0 at the start of the cycle, 1 half-way, back to 0 at the end.
float Rise(float normalizedTime) {
    return 0.5f - 0.5f * std::cos(TwoPi * normalizedTime);
}
}  // namespace

void PersonRig::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("torso", Slot(PersonLimb::Torso).object);
    fields.Field("head", Slot(PersonLimb::Head).object);
    fields.Field("leftArm", Slot(PersonLimb::LeftArm).object);
    fields.Field("rightArm", Slot(PersonLimb::RightArm).object);
    fields.Field("leftLeg", Slot(PersonLimb::LeftLeg).object);
    fields.Field("rightLeg", Slot(PersonLimb::RightLeg).object);
    fields.Field("leftShin", Slot(PersonLimb::LeftShin).object);
    fields.Field("rightShin", Slot(PersonLimb::RightShin).object);
    fields.Field("animator", animator);
    fields.Field("legSwing", legSwing);
    fields.Field("armSwing", armSwing);
    fields.Field("kneeBend", kneeBend);
    fields.Field("bob", bob);
    fields.Field("sitHipHeight", sitHipHeight);
}

Animator* PersonRig::SourceAnimator() {
    if (Animator* current = animator.Get()) {
        return current;
    }
    Animator* found = Owner().GetComponentInParent<Animator>();
    animator = found;
    return found;
}

SceneObject* PersonRig::Limb(PersonLimb limb) const {
    return limbs[static_cast<size_t>(limb)].object.Get();
}

void PersonRig::Awake() {
    SourceAnimator();
    for (LimbSlot& slot : limbs) {
        Prepare(slot);
    }
}

Transform* PersonRig::Prepare(LimbSlot& slot) {
    SceneObject* object = slot.object.Get();
    if (object == nullptr) {
        return nullptr;
    }
    Transform& transform = object->GetTransform();
    if (object->Id() != slot.restOf) {
        slot.restOf = object->Id();
        slot.restRotation = transform.LocalRotation();
        slot.restPosition = transform.LocalPosition();
    }
    return &transform;
}

void PersonRig::LateUpdate() {
    Animator* source = SourceAnimator();
    const AnimationGraph* graph = source ? source->Controller() : nullptr;
    if (graph == nullptr) {
        return;
    }
    if (graph != states.graph) {
        states = {graph, graph->FindState("Idle") >= 0, graph->FindState("Walk") >= 0,
                  graph->FindState("Sit") >= 0, graph->FindState("Eat") >= 0};
    }
    auto weightOf = [source](bool present, const char* state) {
        return present ? source->StateWeight(state) : 0.0f;
    };
    auto timeOf = [source](bool present, const char* state) {
        return present ? source->NormalizedTime(state) : 0.0f;
    };
    const float idle = weightOf(states.idle, "Idle");
    const float walk = weightOf(states.walk, "Walk");
    const float sit = weightOf(states.sit, "Sit");
    const float eat = weightOf(states.eat, "Eat");
    const float seated = Clamp01(sit + eat);
    const float idleTime = timeOf(states.idle, "Idle");
    const float sitTime = timeOf(states.sit, "Sit");
    const float eatLift = Rise(timeOf(states.eat, "Eat"));
    // The left leg is furthest forward at a quarter of the cycle and the right at three
    // quarters, where the Walk clip keys its footsteps.
    const float walkTime = timeOf(states.walk, "Walk");
    const float stride = TwoPi * walkTime;
    const float swing = std::sin(stride);
    const float passing = std::cos(stride);  // > 0 while the left foot travels forward
    const float breath = idle * std::sin(TwoPi * idleTime) + sit * std::sin(TwoPi * sitTime);

    // Rest poses are taken from limbs seen for the first time, before this frame's pose.
    std::array<Transform*, PersonLimbCount> posed{};
    for (size_t index = 0; index < limbs.size(); ++index) {
        posed[index] = Prepare(limbs[index]);
    }
    PoseInputs pose;
    const LimbSlot& torsoSlot = Slot(PersonLimb::Torso);
    const float dip = walk * bob * Rise(2.0f * walkTime);  // lowest at each footfall
    const float drop = seated * (torsoSlot.restPosition.y - sitHipHeight);
    pose.torsoRise = BreathRise * breath - dip - drop;
    pose.nod = BreathHeadDegrees * breath + eat * EatHeadNodDegrees * eatLift;
    const float seatedThigh = seated * SitThighDegrees;
    const float seatedKnee = seated * SitKneeDegrees;
    pose.thighForward[0] = walk * legSwing * swing + seatedThigh;
    pose.knee[0] = walk * kneeBend * std::max(0.0f, passing) + seatedKnee;
    pose.thighForward[1] = -walk * legSwing * swing + seatedThigh;
    pose.knee[1] = walk * kneeBend * std::max(0.0f, -passing) + seatedKnee;
    // Arms swing against the leg on their side.
    const float armsSeated =
        sit * SitArmDegrees + eat * (EatArmLowDegrees + EatArmLiftDegrees * eatLift);
    pose.armOutward =
        idle * BreathArmDegrees * Rise(idleTime) - eat * EatArmInwardDegrees * eatLift;
    pose.armPitch[0] = -walk * armSwing * swing + armsSeated;
    pose.armPitch[1] = walk * armSwing * swing + armsSeated;

    const PersonLimb arms[2] = {PersonLimb::LeftArm, PersonLimb::RightArm};
    const AvatarIKGoal goals[2] = {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand};
    bool reaching = false;
    for (int side = 0; side < 2; ++side) {
        if (Limb(arms[side]) != nullptr) {
            pose.goalWeight[side] = source->GetIKPositionWeight(goals[side]);
            pose.goal[side] = source->GetIKPosition(goals[side]);
            reaching = reaching || pose.goalWeight[side] > 0.0f;
        }
    }
    if (reaching) {
        // The aim reads where the shoulders are now: pose at once, over any pose left before.
        ForgetDeferredPose();
        Pose(pose);
        return;
    }
    deferred = pose;
    poseDeferred = true;
    for (Transform* limb : posed) {
        if (limb != nullptr) {
            limb->DeferPose(this);
        }
    }
}

void PersonRig::ApplyDeferredPose() {
    ForgetDeferredPose();
    Pose(deferred);
}

void PersonRig::ForgetDeferredPose() {
    if (!poseDeferred) {
        return;
    }
    poseDeferred = false;
    for (LimbSlot& slot : limbs) {
        if (SceneObject* object = slot.object.Get()) {
            object->GetTransform().DeferPose(nullptr);
        }
    }
}

void PersonRig::OnDisable() {
    if (poseDeferred) {
        ApplyDeferredPose();
    }
}

PersonRig::~PersonRig() {
    ForgetDeferredPose();
}

void PersonRig::Pose(const PoseInputs& pose) {
    LimbSlot& torsoSlot = Slot(PersonLimb::Torso);
    if (Transform* torso = Prepare(torsoSlot)) {
        torso->SetLocalPosition(torsoSlot.restPosition + Vector3(0.0f, pose.torsoRise, 0.0f));
    }
    LimbSlot& headSlot = Slot(PersonLimb::Head);
    if (Transform* head = Prepare(headSlot)) {
        head->SetLocalRotation(headSlot.restRotation * Pitch(pose.nod));
    }
    const PersonLimb thighs[2] = {PersonLimb::LeftLeg, PersonLimb::RightLeg};
    const PersonLimb shins[2] = {PersonLimb::LeftShin, PersonLimb::RightShin};
    for (int side = 0; side < 2; ++side) {
        LimbSlot& thighSlot = Slot(thighs[side]);
        if (Transform* thigh = Prepare(thighSlot)) {
            thigh->SetLocalRotation(thighSlot.restRotation * Pitch(pose.thighForward[side]));
        }
        LimbSlot& shinSlot = Slot(shins[side]);
        if (Transform* shin = Prepare(shinSlot)) {
            shin->SetLocalRotation(shinSlot.restRotation * Pitch(-pose.knee[side]));
        }
    }
    PoseArm(PersonLimb::LeftArm, pose.armPitch[0], pose.armOutward, pose.goalWeight[0],
            pose.goal[0]);
    PoseArm(PersonLimb::RightArm, pose.armPitch[1], pose.armOutward, pose.goalWeight[1],
            pose.goal[1]);
}

void PersonRig::PoseArm(PersonLimb arm, float pitchDegrees, float outwardDegrees, float goalWeight,
                        Vector3 goal) {
    LimbSlot& slot = Slot(arm);
    Transform* transform = Prepare(slot);
    if (transform == nullptr) {
        return;
    }
    const bool left = arm == PersonLimb::LeftArm;
    // Outwards is -x for the left arm, +x for the right.
    const float roll = left ? -outwardDegrees : outwardDegrees;
    Quaternion pose =
        slot.restRotation * Pitch(pitchDegrees) * Quat::AngleAxis(roll, Vec3::Forward);

    if (goalWeight > 0.0f) {
        const Vector3 toGoal = goal - transform->Position();
        const Transform* parent = transform->Parent();
        const Vector3 wanted = parent ? parent->InverseTransformDirection(toGoal) : toGoal;
        // A goal on the shoulder itself gives no direction: keep the animated pose.
        if (Vec3::SqrMagnitude(wanted) > 1e-8f) {
            const Vector3 restHang = slot.restRotation * Vector3(0.0f, -1.0f, 0.0f);
            const Quaternion aimed = Quat::FromToRotation(restHang, wanted) * slot.restRotation;
            pose = Quat::Slerp(pose, aimed, goalWeight);
        }
    }
    transform->SetLocalRotation(pose);
}

}  // namespace engine
