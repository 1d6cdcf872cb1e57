// A component with game logic: the engine calls its hooks in the frame order of the runtime.
// Lifecycle, written down once: Awake when its object first becomes active (inside
// Instantiate or the scene load); OnEnable each time it becomes active and enabled; Start
// once, before its first Update; OnDisable when it stops being active and enabled; OnDestroy
// at the end of the frame it was destroyed in, if Awake ran.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;
class ValidationContext;

class Behaviour : public Component {
public:
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Its object is active in the hierarchy, it is enabled and not destroyed.
    bool IsActiveAndEnabled() const;

    // Routines: the first step runs inside this call. A routine ends when its body returns,
    // or when this behaviour is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed calls by name: `action` runs after `delaySeconds` of scaled time, unless
    // cancelled or this behaviour is destroyed first.
    void Invoke(const std::string& name, float delaySeconds, std::function<void()> action);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    // Content rules of this behaviour that no single field states (each effect listed once,
    // a queue with enough points, a seat inside its table). Runs once the scene or template
    // is built from content and its references are set, before any hook below: at scene load,
    // when a template is first checked, and for --check-content. Report each broken rule with
    // context.Error("field", "what is wrong, what to do"), naming list entries as
    // "points[2]"; a scene with errors is not started. Read the fields only: a reference may be
    // empty, left unset by content or already reported (context.HasError), so check before
    // following it. Derived classes call their base first, as with DeclareFields.
    virtual void Validate(ValidationContext& /*context*/) const {}

    // Hooks
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimatorIK(int /*layerIndex*/) {}
    // An event keyed into an animation clip (a footstep); `clipWeight` is the blend weight
    // [0, 1] of the clip that raised it.
    virtual void OnAnimationEvent(std::string_view /*name*/, float /*clipWeight*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Runtime;
    bool enabled = true;
    bool awoken = false;
    bool enableSent = false;  // OnEnable ran and OnDisable has not yet
    bool started = false;
    bool startQueued = false;
};

}  // namespace engine
