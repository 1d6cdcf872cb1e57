// The running game world: objects, the behaviour lifecycle, the frame order, routines,
// delayed calls, time and scene loading. One runtime exists at a time (the executable's, or a
// test's); game code reaches it through the free functions below.
//
// Frame order (RunFrame):
//   1 platform events   2 start pass        3 physics (trigger contacts), then navigation
//   4 update            5 routines, delayed calls
//   6 tweens            7 animators, then the IK pass
//   8 late update, then the camera rig blends (world anchors see the placed camera)
//   9 ad-network events 10 destroyed objects removed, a requested scene load, then drawing
//
// A suspended frame (an advert covers the game, as a phone's advert activity does) runs only
// the platform events, the ad-network events, the removal of destroyed objects and drawing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

enum class FramePhase {
    PlatformEvents,
    Physics,
    Navigation,  // agents move after the trigger contacts, before the updates read them
    Tweens,
    Animation,
    CameraRig,  // after the late updates, so cameras that follow the player are seen placed
    AdEvents,
    Draw,
};
inline constexpr int FramePhaseCount = static_cast<int>(FramePhase::Draw) + 1;  // Draw is last

// An engine system that lives as long as the runtime (physics, tweens, navigation, audio,
// input). Created on first use; destroyed after every object, so components can still
// unregister from it in their destructors.
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
};

// Builds scenes by build index: the content library implements it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;  // empty when out of range
    // Fills `scene` with its objects without running any hook; false (errors logged) when the
    // scene cannot be built, in which case nothing of it is kept.
    virtual bool BuildScene(int buildIndex, Scene& scene) = 0;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    // Frame loop
    void RunFrame(float unscaledDeltaSeconds);
    // While suspended, frames run no start pass, physics, navigation, updates, routines,
    // delayed calls, tweens, animators, late updates or camera blends, and load no requested
    // scene, and the game clock stands still: time and unscaledTime keep their values and
    // deltaTime is 0. unscaledDeltaTime still carries each frame's time, so an advert counts
    // down at the ad-event step. A frame is suspended or not as a whole, by the state at its
    // start.
    void SetSuspended(bool value) { suspended = value; }
    bool IsSuspended() const { return suspended; }
    // The runtime's one T, created on first use with T(Runtime&).
    template <class T>
    T& GetService() {
        for (auto& [type, service] : services) {
            if (type == typeid(T)) {
                return static_cast<T&>(*service);
            }
        }
        auto created = std::make_unique<T>(*this);
        T& result = *created;
        services.emplace_back(std::type_index(typeid(T)), std::move(created));
        return result;
    }
    template <class T>
    T* FindService() {
        for (auto& [type, service] : services) {
            if (type == typeid(T)) {
                return static_cast<T*>(service.get());
            }
        }
        return nullptr;
    }
    // Systems (physics, tweens, animators, ads, drawing) hook into their phase of the frame.
    void AddPhaseHandler(FramePhase phase, std::function<void()> handler);
    Clock& GetClock() { return clock; }
    const Clock& GetClock() const { return clock; }

    // Scenes
    void SetSceneSource(SceneSource* source) { sceneSource = source; }
    SceneSource* GetSceneSource() const { return sceneSource; }
    Scene& ActiveScene() { return *activeScene; }
    Scene& PersistentScene() { return *persistentScene; }
    // Replaces the active scene at the end of this frame (persistent objects stay).
    void LoadScene(int buildIndex);
    // Replaces the active scene now; false (the old scene kept) when it cannot be built.
    bool LoadSceneNow(int buildIndex);
    int PendingSceneLoad() const { return pendingSceneLoad; }

    // Objects
    void Destroy(Object& object);
    void KeepAcrossSceneLoads(SceneObject& object);  // moves its top-level object to persistence
    // Runs the creation hooks of a tree built while hooks were held back.
    void ActivateTree(SceneObject& root);
    // While a build scope is open, new objects and components run no hooks.
    class BuildScope {
    public:
        explicit BuildScope(Runtime& runtime) : runtime(runtime) { ++runtime.buildDepth; }
        ~BuildScope() { --runtime.buildDepth; }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Runtime& runtime;
    };
    bool IsBuilding() const { return buildDepth > 0; }
    // Where new top-level objects go while building (nullptr: the active scene); returns the
    // previous target so nested builds can restore it.
    Scene* SetBuildTarget(Scene* target) {
        Scene* previous = buildTarget;
        buildTarget = target;
        return previous;
    }
    // Deletes a tree built under a build scope whose hooks never ran (a failed load).
    void DiscardUnstartedTree(std::unique_ptr<SceneObject> root);

    // Every live component of type T in creation order; hidden ones when asked.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive) const {
        std::vector<T*> found;
        for (Component* component : components) {
            if (component->IsDestroyed()) {
                continue;
            }
            if (T* match = ComponentCast<T>(component)) {
                if (includeInactive || component->Owner().ActiveInHierarchy()) {
                    found.push_back(match);
                }
            }
        }
        return found;
    }
    size_t LiveObjectCount() const { return liveObjects; }

    // App lifecycle: a phone sends pause when the game goes to the background.
    void SendApplicationPause(bool paused);
    // The IK pass of the animation layer calls this for every behaviour on an animated object.
    void SendAnimatorIK(SceneObject& object, int layerIndex);

private:
    friend class Behaviour;
    friend class SceneObject;
    friend struct RoutineHandle;
    friend void detail::StampWait(detail::RoutineWait&, detail::WaitKind, double);

    struct RoutineEntry {
        uint64_t id;
        Routine::Handle handle;
        Behaviour* owner;
        bool running = false;
        bool stopped = false;
    };
    struct DelayedCall {
        Behaviour* owner;
        std::string name;
        double dueAt;
        std::function<void()> action;
        bool cancelled = false;
    };

    void Register(Component& component);
    void RefreshLifecycle(Behaviour& behaviour);
    void RefreshTree(SceneObject& root);
    void RunStartPass();
    void RunUpdates();
    void RunLateUpdates();
    void RunRoutines();
    void RunDelayedCalls();
    void RunPhase(FramePhase phase);
    void RemoveDestroyed();
    void SendDestroyHooks(SceneObject& object);
    void SendDestroyHook(Component& component);
    void MarkDestroyed(SceneObject& object);
    void DropDestroyedFromLists();
    void UnloadActiveScene();

    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void ResumeRoutine(size_t index);
    void StopRoutine(uint64_t id);
    void StopRoutinesOf(const Behaviour& owner);
    bool IsRoutineRunning(uint64_t id) const;

    Clock clock;
    SceneSource* sceneSource = nullptr;
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> persistentScene;
    int pendingSceneLoad = -1;
    bool suspended = false;
    Scene* buildTarget = nullptr;  // where new top-level objects go during a scene build
    int buildDepth = 0;
    size_t liveObjects = 0;

    std::vector<Component*> components;  // creation order, all live components
    std::vector<Behaviour*> behaviours;  // creation order, all live behaviours
    std::vector<Behaviour*> pendingStarts;
    std::vector<Object*> pendingDestroys;

    std::vector<RoutineEntry> routines;
    uint64_t nextRoutineId = 1;
    std::vector<DelayedCall> delayedCalls;

    std::array<std::vector<std::function<void()>>, FramePhaseCount> phaseHandlers;
    std::vector<std::pair<std::type_index, std::unique_ptr<RuntimeService>>> services;
};

// Game-facing helpers on the current runtime.
void Destroy(Object& object);
void DontDestroyOnLoad(SceneObject& object);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Current().FindAll<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = Runtime::Current().FindAll<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
