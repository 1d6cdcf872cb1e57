// The animation service: in the Animation phase it steps every active, enabled Animator by the
// scaled frame time times its speed, delivers the clip events each step crossed to the
// behaviours of the animated object, then runs the IK pass. It also keeps the animation graphs
// read from content, one per file, for the runtime's life.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationGraph.h"
#include "engine/core/Runtime.h"

namespace engine {

class Animator;
struct RaisedAnimationEvent;

class AnimationSystem final : public RuntimeService {
public:
    explicit AnimationSystem(Runtime& runtime);

    // content/animations/<name>.json of the active content library, read once; nullptr when it
    // is missing or broken (its errors are logged the first time only).
    const AnimationGraph* FindGraph(const std::string& name);

    // What the Animation phase runs: every animator in creation order, then the IK pass in the
    // same order. `deltaSeconds` is scaled time.
    void StepAnimators(float deltaSeconds);

private:
    friend class Animator;
    void Add(Animator& animator) { animators.push_back(&animator); }
    void Remove(Animator& animator);
    void Deliver(Animator& animator, const std::vector<RaisedAnimationEvent>& raised);

    Runtime& runtime;
    std::vector<Animator*> animators;  // creation order (they add themselves when constructed)
    // By file path, so two content folders never share an entry; null marks a broken file.
    std::map<std::string, std::unique_ptr<AnimationGraph>, std::less<>> graphs;
};

}  // namespace engine
