// An animation graph (content/animations/<Name>.json): parameters, states each playing one
// procedural clip, and the transitions between them. Read-only once loaded and shared by every
// Animator naming it; each Animator keeps its own parameter values and clip times. The file
// format is described at the top of AnimationGraph_load.cpp and in content/animations/README.md.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A named moment of a clip (a footstep), raised to the behaviours of the animated object.
struct AnimationEvent {
    std::string name;
    float time = 0.0f;  // normalised clip time [0, 1]
};

// What the renderer poses the limbs from: a procedural motion by name, its cycle and its events.
struct AnimationClip {
    std::string name;
    float length = 1.0f;                 // seconds per cycle, > 0
    bool loop = true;                    // false: plays once and holds its last pose
    std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimationState {
    std::string name;
    AnimationClip clip;
};

enum class AnimatorParameterKind { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    bool defaultValue = false;  // triggers start unset
};

// Holds when the parameter has `value`; a trigger condition holds while the trigger is set.
struct TransitionCondition {
    int parameter = 0;  // index into Parameters()
    bool value = true;
};

struct AnimationTransition {
    static constexpr int AnyState = -1;
    int from = AnyState;                          // index into States(), or AnyState
    int to = 0;                                   // index into States()
    std::vector<TransitionCondition> conditions;  // all must hold
    float blendSeconds = 0.25f;                   // cross-fade length, >= 0
    // Cycles the source state must have played (1.5: one and a half) before it may leave.
    std::optional<float> exitTime;
};

class AnimationGraph {
public:
    // For AssetRef<AnimationGraph> content fields.
    static constexpr const char* AssetKind = "animation graph";
    // The graph of that name from the active content library, loaded on first use and cached
    // for the runtime's life; nullptr (errors logged once, naming the file and the key) when it
    // is missing or broken.
    static const AnimationGraph* FindAsset(const std::string& name);

    // Reads a graph file; nullptr with "<file>: <key>: what is wrong" lines added to `errors`.
    static std::unique_ptr<AnimationGraph> LoadFile(const std::string& name,
                                                    const std::string& path,
                                                    std::vector<std::string>& errors);
    static std::unique_ptr<AnimationGraph> Parse(const std::string& name, const std::string& path,
                                                 std::string_view text,
                                                 std::vector<std::string>& errors);
    // Reads every graph under <contentDirectory>/animations without caching; all errors found.
    // The content checker (ContentLibrary::CheckAll) reads this folder already: use this one
    // only to check graphs alone.
    static std::vector<std::string> CheckAll(const std::string& contentDirectory);

    const std::string& Name() const { return name; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters; }
    const std::vector<AnimationState>& States() const { return states; }
    // In file order: the first one whose source matches and whose conditions hold is taken.
    const std::vector<AnimationTransition>& Transitions() const { return transitions; }
    int InitialState() const { return initialState; }
    int FindParameter(std::string_view parameterName) const;  // -1 when absent
    int FindState(std::string_view stateName) const;          // -1 when absent

private:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
    int initialState = 0;
};

}  // namespace engine
