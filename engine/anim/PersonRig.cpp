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
        states = {graph, graph->FindState("Idle"), graph->FindState("Walk"),
                  graph->FindState("Sit"), graph->FindState("Eat")};
    }
    PoseInputs pose;
    pose.idle = source->StateWeightAt(states.idle);
    pose.walk = source->StateWeightAt(states.walk);
    pose.sit = source->StateWeightAt(states.sit);
    pose.eat = source->StateWeightAt(states.eat);
    pose.idleTime = source->NormalizedTimeAt(states.idle);
    pose.walkTime = source->NormalizedTimeAt(states.walk);
    pose.sitTime = source->NormalizedTimeAt(states.sit);
    pose.eatTime = source->NormalizedTimeAt(states.eat);

    const PersonLimb arms[2] = {PersonLimb::LeftArm, PersonLimb::RightArm};
    const AvatarIKGoal goals[2] = {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand};
    bool reaching = false;
    for (int side = 0; side < 2; ++side) {
        pose.goalWeight[side] = source->GetIKPositionWeight(goals[side]);
        pose.goal[side] = source->GetIKPosition(goals[side]);
        reaching = reaching || (pose.goalWeight[side] > 0.0f && Limb(arms[side]) != nullptr);
    }
    // Still unread since the last frame, on the same limbs: only the inputs change.
    const bool sameLimbs = std::all_of(limbs.begin(), limbs.end(), [](const LimbSlot& slot) {
        return slot.object.RawId() == slot.restOf;
    });
    if (!reaching && poseDeferred && sameLimbs) {
        deferred = pose;
        return;
    }

    // Rest poses are taken from limbs seen for the first time, before this frame's pose.
    std::array<Transform*, PersonLimbCount> posed{};
    for (size_t index = 0; index < limbs.size(); ++index) {
        posed[index] = Prepare(limbs[index]);
    }
    if (reaching) {
        // The aim reads where the shoulders are now: pose at once, over any pose left before.
        ForgetDeferredPose();
        Pose(pose);
        return;
    }
    ForgetDeferredPose();  // from limbs that may have left the rig
    deferred = pose;
    poseDeferred = true;
    for (size_t index = 0; index < posed.size(); ++index) {
        deferredOn[index] = posed[index] ? posed[index]->Owner().Id() : ObjectId{};
        if (posed[index] != nullptr) {
            posed[index]->DeferPose(this);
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
    // Also on limbs whose destroy was asked for: they may still be read until they are freed.
    for (const ObjectId id : deferredOn) {
        if (auto* object = dynamic_cast<SceneObject*>(detail::LookUpObjectRaw(id))) {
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
    const float seated = Clamp01(pose.sit + pose.eat);
    const float eatLift = Rise(pose.eatTime);
    // The left leg is furthest forward at a quarter of the cycle and the right at three
    // quarters, where the Walk clip keys its footsteps.
    const float stride = TwoPi * pose.walkTime;
    const float swing = std::sin(stride);
    const float passing = std::cos(stride);  // > 0 while the left foot travels forward
    const float breath =
        pose.idle * std::sin(TwoPi * pose.idleTime) + pose.sit * std::sin(TwoPi * pose.sitTime);

    LimbSlot& torsoSlot = Slot(PersonLimb::Torso);
    if (Transform* torso = Prepare(torsoSlot)) {
        const float dip = pose.walk * bob * Rise(2.0f * pose.walkTime);  // lowest at footfalls
        const float drop = seated * (torsoSlot.restPosition.y - sitHipHeight);
        torso->SetLocalPosition(torsoSlot.restPosition +
                                Vector3(0.0f, BreathRise * breath - dip - drop, 0.0f));
    }
    LimbSlot& headSlot = Slot(PersonLimb::Head);
    if (Transform* head = Prepare(headSlot)) {
        const float nod = BreathHeadDegrees * breath + pose.eat * EatHeadNodDegrees * eatLift;
        head->SetLocalRotation(headSlot.restRotation * Pitch(nod));
    }

    const float seatedThigh = seated * SitThighDegrees;
    const float seatedKnee = seated * SitKneeDegrees;
    struct LegPose {
        PersonLimb thigh;
        PersonLimb shin;
        float forward;  // degrees
        float knee;     // degrees
    };
    const LegPose legs[] = {
        {PersonLimb::LeftLeg, PersonLimb::LeftShin, pose.walk * legSwing * swing + seatedThigh,
         pose.walk * kneeBend * std::max(0.0f, passing) + seatedKnee},
        {PersonLimb::RightLeg, PersonLimb::RightShin, -pose.walk * legSwing * swing + seatedThigh,
         pose.walk * kneeBend * std::max(0.0f, -passing) + seatedKnee},
    };
    for (const LegPose& leg : legs) {
        LimbSlot& thighSlot = Slot(leg.thigh);
        if (Transform* thigh = Prepare(thighSlot)) {
            thigh->SetLocalRotation(thighSlot.restRotation * Pitch(leg.forward));
        }
        LimbSlot& shinSlot = Slot(leg.shin);
        if (Transform* shin = Prepare(shinSlot)) {
            shin->SetLocalRotation(shinSlot.restRotation * Pitch(-leg.knee));
        }
    }

    // Arms swing against the leg on their side.
    const float armsSeated =
        pose.sit * SitArmDegrees + pose.eat * (EatArmLowDegrees + EatArmLiftDegrees * eatLift);
    const float outward = pose.idle * BreathArmDegrees * Rise(pose.idleTime) -
                          pose.eat * EatArmInwardDegrees * eatLift;
    PoseArm(PersonLimb::LeftArm, -pose.walk * armSwing * swing + armsSeated, outward,
            pose.goalWeight[0], pose.goal[0]);
    PoseArm(PersonLimb::RightArm, pose.walk * armSwing * swing + armsSeated, outward,
            pose.goalWeight[1], pose.goal[1]);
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
