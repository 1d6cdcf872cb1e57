// Plays an animation graph on its object: game code sets parameters, the graph picks the
// state, clips advance and cross-fade, clip events reach the object's behaviours, and hand and
// foot IK goals wait for the renderer. Nothing here draws: the renderer reads the states,
// their weights and normalised times, and the IK goals.
//
// Content fields: "controller" (the graph's name, content/animations/<Name>.json), "speed".
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationGraph.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class AnimationSystem;

enum class AvatarIKGoal { LeftHand, RightHand, LeftFoot, RightFoot };
inline constexpr int AvatarIKGoalCount = 4;

// A clip event crossed during one step, with the blend weight [0, 1] its state had at the end
// of that step.
struct RaisedAnimationEvent {
    std::string_view name;  // points into the graph, which outlives every animator
    float clipWeight = 0.0f;
};

class Animator final : public Behaviour {
public:
    Animator();
    ~Animator() override;
    void DeclareFields(FieldVisitor& fields) override;

    // Graph
    // Plays the named graph from its initial state with default parameters; "" plays none.
    void SetController(const std::string& graphName);
    const AnimationGraph* Controller() const { return graph; }
    float Speed() const { return speed; }
    void SetSpeed(float value);  // multiplies the scaled frame time; [0, +inf)

    // Parameters. An unknown name, or the wrong kind of parameter, logs one warning per name
    // and changes nothing. A trigger stays set until a transition consumes it or ResetTrigger.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // a trigger reads true while it is set
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // States. The current state is the one playing or being blended to ("" without a graph);
    // the weights of all states sum to 1. NormalizedTime cycles in [0, 1) for looping clips and
    // stops at 1 for one-shot ones; it reads 0 for a state that is not playing.
    const std::string& CurrentStateName() const;
    bool IsInTransition() const { return fading; }
    float StateWeight(std::string_view stateName) const;     // [0, 1]
    float NormalizedTime(std::string_view stateName) const;  // [0, 1]
    // The same by state index (AnimationGraph::FindState), for readers of every frame; an index
    // the graph does not have reads 0.
    float StateWeightAt(int state) const;
    float NormalizedTimeAt(int state) const;

    // IK goals for the renderer, in world space. Weights are clamped to [0, 1] (0: the clip's
    // pose, 1: the goal) and kept until changed; set them from OnAnimatorIK.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetIKPosition(AvatarIKGoal goal, Vector3 worldPosition);
    void SetIKRotation(AvatarIKGoal goal, Quaternion worldRotation);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;

    // Stepping, for the animation system: takes at most one transition, advances the clips by
    // `deltaSeconds`, cross-fades, and appends the events crossed by states of weight > 0.
    void Step(float deltaSeconds, std::vector<RaisedAnimationEvent>& raised);
    // Steps begin once its Start ran, so the object's behaviours have started too.
    bool ReadyToStep() const { return started; }

    void Start() override { started = true; }
    // A deactivated character comes back in the initial state with default parameters (pooled
    // customers are reused); IK goals are kept.
    void OnDisable() override { Restart(); }

private:
    struct StatePlayback {
        double seconds = 0.0;        // scaled time played since it began; 0 when not playing
        double secondsBefore = 0.0;  // at the start of the current step
        float weight = 0.0f;         // [0, 1]
        float fadeStart = 0.0f;      // weight when the current cross-fade began
    };
    struct IKGoalValues {
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  // identity (w first)
    };

    void Bind(const AnimationGraph* newGraph);
    void Restart();
    void TakeTransitions();
    void BeginFade(int target, float blendSeconds);
    void AdvanceFade(float deltaSeconds);
    double PlayedCycles(int state) const;
    // The parameter's index, or -1 after a warning when it is missing or of another kind.
    int ParameterFor(std::string_view name, AnimatorParameterKind kind, const char* call) const;
    int StateFor(std::string_view stateName) const;
    void WarnOnce(std::string key, const std::string& message) const;

    // Designer fields
    AssetRef<AnimationGraph> controller;
    float speed = 1.0f;

    AnimationSystem* system = nullptr;
    const AnimationGraph* graph = nullptr;
    std::vector<bool> parameterValues;    // by parameter index
    std::vector<StatePlayback> playback;  // by state index
    int currentState = -1;
    bool fading = false;
    float fadeSeconds = 0.0f;  // length of the cross-fade under way
    float fadeElapsed = 0.0f;
    bool started = false;
    std::array<IKGoalValues, AvatarIKGoalCount> ikGoals{};
    mutable std::set<std::string, std::less<>> warnedNames;
};

}  // namespace engine
