// Animator: parameters, transitions, clip times, cross-fades, clip events and IK goals.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Turns parameters and elapsed time into state weights, clip times and raised events. Binding a
// graph sizes one value per parameter and one playback record per state, both indexed as in the
// graph, so the graph pointer and these arrays must change together through Restart. Each step
// runs in a fixed order: take a transition, advance the clocks, move the cross-fade, then collect
// events using the resulting weights. Setters only store values, which the next step reads. IK
// goals are plain storage beside this and do not affect the stepping.
STACKSERVE_REGISTER_COMPONENT(Animator);

namespace {
// A step that spans more cycles than this (a huge speed) raises only the first cycles' events:
// nobody can hear forty footsteps in one frame.
constexpr int MaxCyclesPerStep = 8;

// NaN and both infinities become 0, so a broken weight switches the goal off instead of pinning
// the limb to it; 1.7 becomes 1.
float CleanWeight(float weight) {
    return std::isfinite(weight) ? Clamp01(weight) : 0.0f;
}

// -1 for a value outside the enumeration (a bad cast), which the IK calls ignore.
int GoalIndex(AvatarIKGoal goal) {
    const int index = static_cast<int>(goal);
    return index >= 0 && index < AvatarIKGoalCount ? index : -1;
}
}  // namespace

// The system keeps a raw pointer to this object, so the constructor and destructor must stay
// paired, and the runtime with its service has to exist before an animator is made.
Animator::Animator() : system(&Runtime::Current().GetService<AnimationSystem>()) {
    system->Add(*this);
}

Animator::~Animator() {
    system->Remove(*this);
}

void Animator::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("controller", controller);
    fields.Field("speed", speed);
    SetSpeed(speed);  // a negative or broken value from content pauses rather than rewinds
    // Content sets the controller inside this visit; taking the graph now lets other
    // behaviours set parameters from their Awake.
    if (controller.Get() != graph) {
        Bind(controller.Get());
    }
}

// ---- Graph ------------------------------------------------------------------------------

void Animator::SetController(const std::string& graphName) {
    // An empty name is a request for no graph and logs nothing. A name that fails also ends up
    // bound to null, so the previous graph does not keep playing.
    const AnimationGraph* found =
        graphName.empty() ? nullptr : AnimationGraph::FindAsset(graphName);
    if (!graphName.empty() && found == nullptr) {
        Log::Error("Animator on '" + Owner().Path() + "': no usable animation graph '" + graphName +
                   "' (see the errors above); it plays nothing.");
    }
    controller = AssetRef<AnimationGraph>(found, graphName);
    Bind(found);
}

// Keeps speed finite and at least 0, because the clocks in Step only run forwards: -2, NaN and
// infinity all become 0, which pauses.
void Animator::SetSpeed(float value) {
    speed = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

// The pointer is set first because Restart sizes its arrays from it. Binding the graph already in
// use also starts it over.
void Animator::Bind(const AnimationGraph* newGraph) {
    graph = newGraph;
    Restart();
}

void Animator::Restart() {
    // Everything is cleared before the null check, so without a graph the arrays are empty and
    // currentState is -1; the state readers rely on that to return 0 or an empty name.
    parameterValues.clear();
    playback.clear();
    currentState = -1;
    fading = false;
    fadeSeconds = fadeElapsed = 0.0f;
    if (graph == nullptr) {
        return;
    }
    for (const AnimatorParameter& parameter : graph->Parameters()) {
        // A trigger starts unset whatever its default says; only a bool takes its default value.
        parameterValues.push_back(parameter.kind == AnimatorParameterKind::Bool &&
                                  parameter.defaultValue);
    }
    playback.resize(graph->States().size());
    currentState = graph->InitialState();
    // Exactly one state starts at full weight, which makes the weights sum to 1 from the
    // beginning; the cross-fade arithmetic preserves that sum.
    playback[static_cast<size_t>(currentState)].weight = 1.0f;
}

// ---- Parameters -----------------------------------------------------------------------------

void Animator::WarnOnce(std::string key, const std::string& message) const {
    // The set is not cleared by Restart or by a new controller, so a key that has warned stays
    // quiet for the life of this animator.
    if (warnedNames.insert(std::move(key)).second) {
        Log::Warning(message);
    }
}

int Animator::ParameterFor(std::string_view name, AnimatorParameterKind kind,
                           const char* call) const {
    // Made only for a warning: parameters are set every frame.
    auto where = [this] { return "Animator on '" + Owner().Path() + "'"; };
    // The checks run from graph to name to kind, as each needs the one before it. All three
    // warnings share the bare name as key, so after one of them the same name stays silent for the
    // others.
    if (graph == nullptr) {
        WarnOnce(std::string(name), where() + " has no animation graph; " + call + "('" +
                                        std::string(name) + "') does nothing.");
        return -1;
    }
    const int index = graph->FindParameter(name);
    if (index < 0) {
        WarnOnce(std::string(name), where() + ": animation graph '" + graph->Name() +
                                        "' has no parameter '" + std::string(name) + "'; " + call +
                                        " does nothing.");
        return -1;
    }
    const bool isTrigger =
        graph->Parameters()[static_cast<size_t>(index)].kind == AnimatorParameterKind::Trigger;
    // Compares only whether both sides are triggers, then names the call that fits the parameter's
    // real kind.
    if (isTrigger != (kind == AnimatorParameterKind::Trigger)) {
        WarnOnce(std::string(name),
                 where() + ": '" + std::string(name) + "' is a " +
                     (isTrigger ? "trigger" : "bool") + " of animation graph '" + graph->Name() +
                     "'; use " + (isTrigger ? "SetTrigger/ResetTrigger" : "SetBool") + " for it.");
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int index = ParameterFor(name, AnimatorParameterKind::Bool, "SetBool"); index >= 0) {
        parameterValues[static_cast<size_t>(index)] = value;
    }
}

bool Animator::GetBool(std::string_view name) const {
    // Looks the name up directly because ParameterFor would reject a trigger, which may be read
    // here. It is called below only for its warning.
    const int index = graph != nullptr ? graph->FindParameter(name) : -1;
    if (index < 0) {
        ParameterFor(name, AnimatorParameterKind::Bool, "GetBool");  // warns
        return false;
    }
    return parameterValues[static_cast<size_t>(index)];
}

void Animator::SetTrigger(std::string_view name) {
    if (int index = ParameterFor(name, AnimatorParameterKind::Trigger, "SetTrigger"); index >= 0) {
        // A flag, not a counter: setting a trigger twice before a step still allows just one
        // transition to consume it.
        parameterValues[static_cast<size_t>(index)] = true;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (int index = ParameterFor(name, AnimatorParameterKind::Trigger, "ResetTrigger");
        index >= 0) {
        parameterValues[static_cast<size_t>(index)] = false;
    }
}

// ---- States ---------------------------------------------------------------------------------

const std::string& Animator::CurrentStateName() const {
    // The function returns a reference, so the empty result needs storage that outlives the call.
    static const std::string none;
    return currentState < 0 ? none : graph->States()[static_cast<size_t>(currentState)].name;
}

int Animator::StateFor(std::string_view stateName) const {
    const int index = graph != nullptr ? graph->FindState(stateName) : -1;
    if (index < 0) {
        // The prefix keeps state warnings apart from parameter warnings, so a parameter and a
        // state that share a name can each be reported.
        WarnOnce("state:" + std::string(stateName),
                 "Animator on '" + Owner().Path() + "': " +
                     (graph ? "animation graph '" + graph->Name() + "' has no state '"
                            : std::string("no animation graph, so no state '")) +
                     std::string(stateName) + "'; it reads 0.");
    }
    return index;
}

float Animator::StateWeight(std::string_view stateName) const {
    return StateWeightAt(StateFor(stateName));
}

float Animator::StateWeightAt(int state) const {
    // Without a graph playback is empty, so this one bound also covers that case.
    return state < 0 || static_cast<size_t>(state) >= playback.size()
               ? 0.0f
               : playback[static_cast<size_t>(state)].weight;
}

// Counts cycles without wrapping or stopping at the end: 4.5 seconds of a 2 second clip give 2.25,
// looping or not. Exit times need that running count. The caller must have a graph and a valid
// index.
double Animator::PlayedCycles(int state) const {
    const AnimationClip& clip = graph->States()[static_cast<size_t>(state)].clip;
    return playback[static_cast<size_t>(state)].seconds / static_cast<double>(clip.length);
}

float Animator::NormalizedTime(std::string_view stateName) const {
    return NormalizedTimeAt(StateFor(stateName));
}

float Animator::NormalizedTimeAt(int state) const {
    if (graph == nullptr || state < 0 || static_cast<size_t>(state) >= playback.size() ||
        static_cast<size_t>(state) >= graph->States().size()) {
        return 0.0f;
    }
    // From 2.25 cycles a looping clip reads 0.25 and a one-shot clip reads 1.
    const double cycles = PlayedCycles(state);
    const bool loop = graph->States()[static_cast<size_t>(state)].clip.loop;
    if (!loop) {
        return static_cast<float>(std::min(cycles, 1.0));
    }
    // Rounding to float must not turn 0.99999999 into a full cycle.
    return std::min(static_cast<float>(cycles - std::floor(cycles)), std::nextafter(1.0f, 0.0f));
}

// ---- Stepping -------------------------------------------------------------------------------

void Animator::Step(float deltaSeconds, std::vector<RaisedAnimationEvent>& raised) {
    // Written as a negated comparison so that NaN is refused along with negative times. Zero
    // passes: a paused animator still takes transitions, but its clocks stand still and no events
    // are raised.
    if (graph == nullptr || !(deltaSeconds >= 0.0f)) {
        return;
    }
    // Goes first so that a state entered now receives this step's time and can raise its event at
    // 0 in the same step.
    TakeTransitions();

    for (size_t index = 0; index < playback.size(); ++index) {
        StatePlayback& state = playback[index];
        state.secondsBefore = state.seconds;
        // The state being entered still has weight 0 at this point, so it is let through by index;
        // otherwise its clip would start a step late.
        if (state.weight > 0.0f || static_cast<int>(index) == currentState) {
            state.seconds += deltaSeconds;
        }
    }
    // Runs before the events are collected, so they carry end-of-step weights, and a state whose
    // fade-out ends in this step raises nothing.
    AdvanceFade(deltaSeconds);

    // Events in [secondsBefore, seconds): an event at 0 fires as a clip begins, and a step that
    // ends exactly on an event leaves it for the next step, so none fires twice.
    for (size_t index = 0; index < playback.size(); ++index) {
        const StatePlayback& state = playback[index];
        const AnimationClip& clip = graph->States()[index].clip;
        // The time test also skips states that the finished fade has just put back to 0 seconds.
        if (state.weight <= 0.0f || clip.events.empty() || state.seconds <= state.secondsBefore) {
            continue;
        }
        // Measured in cycles, so event times can be offset by whole loops. In a 2 second looping
        // clip, a step from 1.9 to 2.1 seconds spans 0.95 to 1.05: cycle 0 raises an event at 0.97
        // and cycle 1 raises one at 0.
        const double from = state.secondsBefore / clip.length;
        const double to = state.seconds / clip.length;
        const double firstCycle = std::floor(from);
        // A one-shot clip has only cycle 0. Once its start time reaches 1 or more, firstCycle
        // exceeds lastCycle and the loop does not run, so its events do not repeat.
        const double lastCycle =
            clip.loop ? std::min(std::floor(to), firstCycle + MaxCyclesPerStep) : 0.0;
        for (double cycle = firstCycle; cycle <= lastCycle; cycle += 1.0) {
            for (const AnimationEvent& event : clip.events) {
                const double at = cycle + event.time;
                if (at >= from && at < to) {
                    raised.push_back({event.name, state.weight});
                }
            }
        }
    }
}

// Tries transitions in graph order and takes the first that qualifies, so that order is their
// priority. A fade under way does not block this: it can be interrupted.
void Animator::TakeTransitions() {
    for (const AnimationTransition& transition : graph->Transitions()) {
        if (transition.from != AnimationTransition::AnyState && transition.from != currentState) {
            continue;
        }
        if (transition.to == currentState) {
            continue;  // "Any" never re-enters the state already playing
        }
        // Exit time is compared with the unwrapped count, so 1.5 on a looping clip means halfway
        // through its second cycle.
        if (transition.exitTime && PlayedCycles(currentState) < *transition.exitTime) {
            continue;
        }
        // With no conditions this is true, so such a transition depends on its exit time alone, or
        // fires at once if it has none.
        const bool holds = std::all_of(
            transition.conditions.begin(), transition.conditions.end(),
            [this](const TransitionCondition& condition) {
                return parameterValues[static_cast<size_t>(condition.parameter)] == condition.value;
            });
        if (!holds) {
            continue;
        }
        // Triggers are cleared only for the transition that is taken; one that failed another
        // condition leaves its triggers set for later steps. Bools keep their values.
        for (const TransitionCondition& condition : transition.conditions) {
            if (graph->Parameters()[static_cast<size_t>(condition.parameter)].kind ==
                AnimatorParameterKind::Trigger) {
                parameterValues[static_cast<size_t>(condition.parameter)] = false;
            }
        }
        BeginFade(transition.to, transition.blendSeconds);
        return;  // one transition per step; the next one is looked at next step
    }
}

void Animator::BeginFade(int target, float blendSeconds) {
    // A state still fading out when it is entered again carries on from its pose rather than
    // jumping back to its first frame.
    for (StatePlayback& state : playback) {
        // Recorded for every state, not just the one being left: an interrupted fade can have
        // several states with weight, and each must fade from where it stands to avoid a jump.
        state.fadeStart = state.weight;
    }
    currentState = target;
    fadeSeconds = blendSeconds;
    fadeElapsed = 0.0f;
    fading = true;
    // An instant change settles here, so the states left behind are already at weight 0 and 0
    // seconds when Step moves the clocks.
    if (blendSeconds <= 0.0f) {
        AdvanceFade(0.0f);
    }
}

void Animator::AdvanceFade(float deltaSeconds) {
    if (!fading) {
        return;
    }
    fadeElapsed += deltaSeconds;
    // A zero length counts as finished, which also avoids dividing by zero.
    const float progress = fadeSeconds > 0.0f ? std::min(1.0f, fadeElapsed / fadeSeconds) : 1.0f;
    for (size_t index = 0; index < playback.size(); ++index) {
        StatePlayback& state = playback[index];
        if (static_cast<int>(index) == currentState) {
            // The target covers its remaining distance to 1 while the others shrink by the same
            // fraction, so the sum stays 1. Turning back to A from A 0.75 and B 0.25 gives, at
            // half progress, A 0.875 and B 0.125.
            state.weight = state.fadeStart + (1.0f - state.fadeStart) * progress;
        } else {
            state.weight = state.fadeStart * (1.0f - progress);
        }
    }
    if (progress >= 1.0f) {
        fading = false;
        for (size_t index = 0; index < playback.size(); ++index) {
            StatePlayback& state = playback[index];
            const bool isCurrent = static_cast<int>(index) == currentState;
            // Set exactly, since rounding could leave a trace of weight, and Step treats any
            // weight above 0 as still playing.
            state.weight = isCurrent ? 1.0f : 0.0f;
            if (!isCurrent) {
                // Rewound only once fully faded out, so the next entry starts from the clip's
                // beginning.
                state.seconds = 0.0;
            }
        }
    }
}

// ---- IK goals -------------------------------------------------------------------------------

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    if (int index = GoalIndex(goal); index >= 0) {
        ikGoals[static_cast<size_t>(index)].positionWeight = CleanWeight(weight);
    }
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (int index = GoalIndex(goal); index >= 0) {
        ikGoals[static_cast<size_t>(index)].rotationWeight = CleanWeight(weight);
    }
}

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 worldPosition) {
    // Stored by value, so the goal does not follow a moving target; the caller sets it again as
    // the target moves. The weight is separate and is not changed here.
    if (int index = GoalIndex(goal); index >= 0) {
        ikGoals[static_cast<size_t>(index)].position = worldPosition;
    }
}

void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion worldRotation) {
    if (int index = GoalIndex(goal); index >= 0) {
        ikGoals[static_cast<size_t>(index)].rotation = worldRotation;
    }
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    const int index = GoalIndex(goal);
    return index < 0 ? 0.0f : ikGoals[static_cast<size_t>(index)].positionWeight;
}

float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    const int index = GoalIndex(goal);
    return index < 0 ? 0.0f : ikGoals[static_cast<size_t>(index)].rotationWeight;
}

Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    const int index = GoalIndex(goal);
    // Zero is also a legitimate position, so readers should go by the weight to tell whether a
    // goal is in use.
    return index < 0 ? Vec3::Zero : ikGoals[static_cast<size_t>(index)].position;
}

Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    const int index = GoalIndex(goal);
    // Identity rather than zeros, so the result is still a usable rotation.
    return index < 0 ? Quat::Identity() : ikGoals[static_cast<size_t>(index)].rotation;
}

}  // namespace engine
