// Poses a person's limbs from its animator every frame: walk swing and bob, idle breathing,
// sitting, eating, and arms reaching for the hand IK goals. The limbs are child objects; their
// pose as built is their rest pose, and the rig only writes limb rotations and the torso's height.
// Without a hand goal the pose depends on the animator alone, so it is worked out in the late
// update and written only once a limb is read (drawing, mostly): headless frames skip it. A
// frame that reaches for a goal is posed at once, since the aim reads the world as it stands.
//
// Content fields: "torso", "head", "leftArm", "rightArm", "leftLeg", "rightLeg", "leftShin",
// "rightShin" (object paths, each may be left out), "animator" (empty: the nearest Animator on
// this object or above it), "legSwing", "armSwing", "kneeBend", "bob", "sitHipHeight".
#pragma once

#include <array>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class AnimationGraph;
class Animator;

// The parts a rig moves. Arms pivot at the shoulder, legs at the hip, shins at the knee; at rest
// every limb hangs along its own -y. The torso pivots at the hips and carries the rest.
enum class PersonLimb { Torso, Head, LeftArm, RightArm, LeftLeg, RightLeg, LeftShin, RightShin };
inline constexpr int PersonLimbCount = 8;

class PersonRig final : public Behaviour, private DeferredPose {
public:
    void DeclareFields(FieldVisitor& fields) override;

    // The animator the pose follows, found again whenever the last one is gone (a body moved
    // under another character); nullptr when there is none, and then the limbs are left alone.
    Animator* SourceAnimator();
    // The object posed as `limb`; nullptr when the rig has none.
    SceneObject* Limb(PersonLimb limb) const;

    void Awake() override;
    // After the animation step and the IK pass, so the pose uses this frame's weights and goals.
    void LateUpdate() override;
    // A pose left for later is written before the rig stops posing.
    void OnDisable() override;
    ~PersonRig() override;

private:
    struct LimbSlot {
        ObjectRef object;
        ObjectId restOf;  // the object whose rest pose is held below
        Quaternion restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 restPosition{0.0f};
    };
    // The indices of the states of the animator's graph the pose follows; -1 for one it lacks.
    struct GraphStates {
        const AnimationGraph* graph = nullptr;
        int idle = -1;
        int walk = -1;
        int sit = -1;
        int eat = -1;
    };
    // What a frame's pose is made of, read from the animator in the late update: state weights
    // and normalised times, and the hand goals. The goals' weights are 0 in a pose left for later.
    struct PoseInputs {
        float idle = 0.0f;
        float walk = 0.0f;
        float sit = 0.0f;
        float eat = 0.0f;
        float idleTime = 0.0f;
        float walkTime = 0.0f;
        float sitTime = 0.0f;
        float eatTime = 0.0f;
        float goalWeight[2] = {0.0f, 0.0f};  // left, right
        Vector3 goal[2] = {Vector3(0.0f), Vector3(0.0f)};
    };

    LimbSlot& Slot(PersonLimb limb) { return limbs[static_cast<size_t>(limb)]; }
    // The slot's object with its rest pose captured, or nullptr.
    Transform* Prepare(LimbSlot& slot);
    void Pose(const PoseInputs& pose);
    void PoseArm(PersonLimb arm, float pitchDegrees, float outwardDegrees, float goalWeight,
                 Vector3 goal);
    void ApplyDeferredPose() override;
    // Forgets the pose left on the limbs, unwritten.
    void ForgetDeferredPose();

    // Designer fields
    std::array<LimbSlot, PersonLimbCount> limbs{};
    Ref<Animator> animator;
    float legSwing = 30.0f;     // degrees each way from rest at full walk
    float armSwing = 25.0f;     // degrees each way from rest at full walk
    float kneeBend = 35.0f;     // degrees the swinging leg's knee bends at mid-stride
    float bob = 0.035f;         // world units the hips dip at each footfall
    float sitHipHeight = 0.5f;  // hip height seated, in the torso's parent space: a 0.45 m seat

    GraphStates states;
    PoseInputs deferred;
    bool poseDeferred = false;
    std::array<ObjectId, PersonLimbCount> deferredOn{};  // the limbs told to wait for it
};

}  // namespace engine
