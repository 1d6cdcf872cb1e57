// Stepping the animators, delivering their clip events, the IK pass, and the graph cache.
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"

namespace engine {

// Runs one animation pass per Animation phase and owns the graphs it has loaded. A pass steps the
// animators one at a time and hands out each one's events straight away, then sends the IK
// callback in a second loop, so IK handlers see weights that are already stepped. Handlers may
// change the scene mid-pass, so the loops and the delivery hold handles and resolve them again
// before use. Graph lookup stands apart: a map keyed by path answers repeat requests, failures
// included.
AnimationSystem::AnimationSystem(Runtime& runtime) : runtime(runtime) {
    runtime.AddPhaseHandler(FramePhase::Animation,
                            [this] { StepAnimators(this->runtime.GetClock().deltaTime); });
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase(animators, &animator);
}

const AnimationGraph* AnimationSystem::FindGraph(const std::string& name) {
    ContentLibrary* library = ContentLibrary::Active();
    // Nothing is cached on this path, so the same name can still load once content is open.
    if (library == nullptr) {
        Log::Error("Animation graph '" + name +
                   "' cannot be loaded: no content library is open. Open the content first.");
        return nullptr;
    }
    const std::string path = library->Directory() + "/animations/" + name + ".json";
    if (auto found = graphs.find(path); found != graphs.end()) {
        return found->second.get();
    }
    std::vector<std::string> errors;
    std::unique_ptr<AnimationGraph> graph;
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        errors.push_back(path +
                         ": an animation graph name cannot be empty or hold path separators");
    } else {
        graph = AnimationGraph::LoadFile(name, path, errors);
    }
    library->ReportAssetErrors(errors);
    // Taken before the move below, which leaves `graph` empty.
    const AnimationGraph* result = graph.get();
    graphs.emplace(path, std::move(graph));  // a broken file is remembered too: one report
    return result;
}

void AnimationSystem::StepAnimators(float deltaSeconds) {
    // By handle: an event handler may add animators, destroy them, or even load a scene.
    const std::vector<Ref<Animator>> order(animators.begin(), animators.end());
    // Checked at each use, not once for the whole list: a handler run for one animator can destroy
    // or disable a later one. Animators added meanwhile are not in `order` and wait for the next
    // pass.
    auto live = [](const Ref<Animator>& handle) -> Animator* {
        Animator* animator = handle.Get();
        return animator != nullptr && animator->IsActiveAndEnabled() && animator->ReadyToStep()
                   ? animator
                   : nullptr;
    };
    std::vector<RaisedAnimationEvent> raised;
    for (const Ref<Animator>& handle : order) {
        if (Animator* animator = live(handle)) {
            raised.clear();
            animator->Step(deltaSeconds * animator->Speed(), raised);
            if (!raised.empty()) {
                Deliver(*animator, raised);
            }
        }
    }
    for (const Ref<Animator>& handle : order) {
        if (Animator* animator = live(handle)) {
            runtime.SendAnimatorIK(animator->Owner(), 0);
        }
    }
}

void AnimationSystem::Deliver(Animator& animator, const std::vector<RaisedAnimationEvent>& raised) {
    // Handlers may destroy the animator itself, so it is not touched once the first event goes
    // out.
    std::vector<Ref<Behaviour>> listeners;
    for (Behaviour* behaviour : animator.Owner().GetComponents<Behaviour>()) {
        if (behaviour != &animator) {
            listeners.emplace_back(behaviour);
        }
    }
    for (const RaisedAnimationEvent& event : raised) {
        for (const Ref<Behaviour>& handle : listeners) {
            Behaviour* listener = handle.Get();
            if (listener != nullptr && listener->IsActiveAndEnabled()) {
                listener->OnAnimationEvent(event.name, event.clipWeight);
            }
        }
    }
}

}  // namespace engine
