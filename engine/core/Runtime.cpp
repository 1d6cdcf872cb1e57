// The frame loop and the behaviour lifecycle.
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Drives the game world one frame at a time: RunFrame advances the clock, then runs phase
// handlers, starts, updates, routines and delayed calls in a fixed order. A behaviour's flags
// (awoken, enableSent, startQueued, started) record which hooks it has had, and the passes read
// them to decide whom to call. Destruction takes two steps: Destroy marks and queues, then
// RemoveDestroyed sends the hooks, clears the lists and frees the memory. Hooks can add objects,
// routines or calls while a pass is running, so the passes walk their lists by index and keep
// finished entries marked until the walk is over.
Runtime* current = nullptr;
// Waits compare accumulated frame times; this absorbs the rounding of summed 1/60 steps.
constexpr double WaitTolerance = 1e-6;
}  // namespace

// Both scenes carry build index -1 because neither comes from the build list. They are constructed
// before `current` is set, so their constructors run while Exists() is still false.
Runtime::Runtime()
    : activeScene(std::make_unique<Scene>("Empty", -1)),
      persistentScene(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    assert(current == nullptr && "only one runtime may exist at a time");
    current = this;
}

// Teardown order matters: objects go first, with their hooks, while services and Current() still
// work; then leftover routines, scenes, handlers and services.
Runtime::~Runtime() {
    for (auto* scene : {activeScene.get(), persistentScene.get()}) {
        for (size_t index = 0; index < scene->RootCount(); ++index) {
            Destroy(scene->GetRoot(index));
        }
    }
    // Destroy only marked and queued the roots above, which kept the index walk valid; the hooks
    // and the freeing happen here.
    RemoveDestroyed();
    for (RoutineEntry& entry : routines) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
    activeScene.reset();
    persistentScene.reset();
    // Handlers may capture the services they belong to, so they are dropped while those services
    // still exist.
    phaseHandlers = {};
    // Newest first: a service may use one created before it.
    while (!services.empty()) {
        services.pop_back();
    }
    // Cleared last, so that destructors run above can still reach the runtime through Current().
    current = nullptr;
}

Runtime& Runtime::Current() {
    assert(current != nullptr && "no runtime exists");
    return *current;
}

bool Runtime::Exists() {
    return current != nullptr;
}

// ---- Frame ------------------------------------------------------------------------------

void Runtime::RunFrame(float unscaledDeltaSeconds) {
    // Read once, so a handler that suspends or resumes the game midway cannot leave this frame
    // half run.
    const bool frameSuspended = suspended;
    clock.unscaledDeltaTime = std::max(0.0f, unscaledDeltaSeconds);
    // With a step of 0.02 s and a time scale of 0.5, deltaTime is 0.01: time grows by 0.01 and
    // unscaledTime by 0.02. Suspended, deltaTime is 0 and neither total moves, but frameCount
    // below still goes up.
    clock.deltaTime = frameSuspended ? 0.0f : clock.unscaledDeltaTime * clock.timeScale;
    if (!frameSuspended) {
        clock.time += clock.deltaTime;
        clock.unscaledTime += clock.unscaledDeltaTime;
    }
    ++clock.frameCount;

    RunPhase(FramePhase::PlatformEvents);
    if (!frameSuspended) {
        RunStartPass();
        RunPhase(FramePhase::Physics);
        RunPhase(FramePhase::Navigation);
        RunUpdates();
        RunRoutines();
        RunDelayedCalls();
        RunPhase(FramePhase::Tweens);
        RunPhase(FramePhase::Animation);
        RunLateUpdates();
        RunPhase(FramePhase::CameraRig);
    }
    RunPhase(FramePhase::AdEvents);
    RemoveDestroyed();
    // A load asked for before an advert covered the game waits until it is closed.
    if (pendingSceneLoad >= 0 && !suspended) {
        int index = pendingSceneLoad;
        // Cleared before loading, so a LoadScene call made by a hook during the load is kept for
        // the next frame instead of being overwritten.
        pendingSceneLoad = -1;
        LoadSceneNow(index);
    }
    RunPhase(FramePhase::Draw);
}

void Runtime::AddPhaseHandler(FramePhase phase, std::function<void()> handler) {
    phaseHandlers[static_cast<size_t>(phase)].push_back(std::move(handler));
}

void Runtime::RunPhase(FramePhase phase) {
    // A service created inside a handler may add a handler to this very phase: index, and
    // run new handlers from the next frame on.
    auto& handlers = phaseHandlers[static_cast<size_t>(phase)];
    const size_t count = handlers.size();
    for (size_t index = 0; index < count; ++index) {
        // Runs a copy: if the handler adds another to this phase, the vector may reallocate and
        // would move the function while it is executing.
        std::function<void()> handler = handlers[index];
        handler();
    }
}

// Sends each queued behaviour its one Start, oldest first within a batch. The queue is swapped out
// first, so behaviours enabled by a Start collect in a fresh queue and form the next batch; the
// loop ends when a batch adds none.
void Runtime::RunStartPass() {
    // Starts may activate more objects; those start in this pass too, before any update.
    while (!pendingStarts.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(pendingStarts);
        std::stable_sort(batch.begin(), batch.end(), [](const Behaviour* a, const Behaviour* b) {
            return a->CreationSerial() < b->CreationSerial();
        });
        for (Behaviour* behaviour : batch) {
            // Cleared even when the behaviour is skipped below: one that was disabled while
            // waiting can then be queued again by its next OnEnable.
            behaviour->startQueued = false;
            if (behaviour->started || !behaviour->IsActiveAndEnabled()) {
                continue;
            }
            // Set before the call, so a Start that disables and re-enables its own behaviour does
            // not queue a second Start.
            behaviour->started = true;
            behaviour->Start();
        }
    }
}

void Runtime::RunUpdates() {
    // Behaviours created during the pass are appended and wait for their start next frame.
    const size_t count = behaviours.size();
    for (size_t index = 0; index < count; ++index) {
        Behaviour* behaviour = behaviours[index];
        // Needs both flags: enableSent is true only between OnEnable and OnDisable, and started
        // keeps Update from running before Start. Destroyed behaviours stay in the list until
        // removal, hence the last test.
        if (behaviour->started && behaviour->enableSent && !behaviour->IsDestroyed()) {
            behaviour->Update();
        }
    }
}

void Runtime::RunLateUpdates() {
    const size_t count = behaviours.size();
    for (size_t index = 0; index < count; ++index) {
        Behaviour* behaviour = behaviours[index];
        if (behaviour->started && behaviour->enableSent && !behaviour->IsDestroyed()) {
            behaviour->LateUpdate();
        }
    }
}

// ---- Lifecycle ----------------------------------------------------------------------------

void Runtime::Register(Component& component) {
    components.push_back(&component);
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        behaviours.push_back(behaviour);
    }
}

// Compares what the behaviour should be with the hooks it has had and sends the missing ones, so
// calling it again without a change sends nothing. Each flag is set before its hook, which keeps a
// nested call from sending that hook twice. Example: a disabled behaviour on an active object gets
// Awake only; enabling it later brings OnEnable and a place in the start queue.
void Runtime::RefreshLifecycle(Behaviour& behaviour) {
    if (IsBuilding() || behaviour.IsDestroyed()) {
        return;
    }
    SceneObject& owner = behaviour.Owner();
    if (owner.ActiveInHierarchy() && !behaviour.awoken) {
        behaviour.awoken = true;
        behaviour.Awake();
    }
    // Worked out after Awake, because Awake may itself disable the behaviour or deactivate the
    // object.
    const bool live = behaviour.IsActiveAndEnabled() && behaviour.awoken;
    if (live && !behaviour.enableSent) {
        behaviour.enableSent = true;
        behaviour.OnEnable();
        if (!behaviour.started && !behaviour.startQueued) {
            behaviour.startQueued = true;
            pendingStarts.push_back(&behaviour);
        }
    } else if (!live && behaviour.enableSent) {
        behaviour.enableSent = false;
        behaviour.OnDisable();
    }
    // Routines depend on the object being active, not on the behaviour being enabled: disabling
    // just the behaviour lets them go on.
    if (!owner.ActiveInHierarchy()) {
        StopRoutinesOf(behaviour);
    }
}

// Depth first: an object's own components get their hooks before its children do. Sizes are read
// afresh on each step, so components and children appended by a hook are visited too.
void Runtime::RefreshTree(SceneObject& root) {
    // Hooks may add components or children; indices keep the walk valid.
    for (size_t index = 0; index < root.components.size(); ++index) {
        if (auto* behaviour = ComponentCast<Behaviour>(root.components[index].get())) {
            RefreshLifecycle(*behaviour);
        }
    }
    for (size_t index = 0; index < root.children.size(); ++index) {
        RefreshTree(*root.children[index]);
    }
}

// Does nothing inside an open build scope; whoever closes the outermost scope has to start the
// tree afterwards.
void Runtime::ActivateTree(SceneObject& root) {
    if (!IsBuilding()) {
        RefreshTree(root);
    }
}

void Runtime::SendApplicationPause(bool paused) {
    const size_t count = behaviours.size();
    for (size_t index = 0; index < count; ++index) {
        Behaviour* behaviour = behaviours[index];
        // Asks for awoken rather than started, so a behaviour still waiting for its Start also
        // hears about the pause.
        if (behaviour->awoken && behaviour->IsActiveAndEnabled()) {
            behaviour->OnApplicationPause(paused);
        }
    }
}

void Runtime::SendAnimatorIK(SceneObject& object, int layerIndex) {
    for (size_t index = 0; index < object.components.size(); ++index) {
        auto* behaviour = ComponentCast<Behaviour>(object.components[index].get());
        if (behaviour && behaviour->started && behaviour->IsActiveAndEnabled()) {
            behaviour->OnAnimatorIK(layerIndex);
        }
    }
}

// ---- Destruction ----------------------------------------------------------------------------

void Destroy(Object& object) {
    Runtime::Current().Destroy(object);
}

void DontDestroyOnLoad(SceneObject& object) {
    Runtime::Current().KeepAcrossSceneLoads(object);
}

// Marks at once and frees later, so handles read as empty immediately while code already running
// on the object can finish. A second request is ignored. For a scene object the whole tree is
// marked but just the top is queued; its children are reached through it.
void Runtime::Destroy(Object& object) {
    if (object.destroyRequested) {
        return;
    }
    if (auto* sceneObject = dynamic_cast<SceneObject*>(&object)) {
        MarkDestroyed(*sceneObject);
    } else {
        object.destroyRequested = true;
    }
    pendingDestroys.push_back(&object);
}

void Runtime::MarkDestroyed(SceneObject& object) {
    object.destroyRequested = true;
    for (auto& component : object.components) {
        component->destroyRequested = true;
    }
    for (auto& child : object.children) {
        MarkDestroyed(*child);
    }
}

// Ends the behaviour's routines and delayed calls, then sends OnDisable and OnDestroy if their
// counterparts were sent; one that never awoke gets neither. Clearing the flags makes this run
// once per behaviour: when a child and then its parent are destroyed in one frame, both are queued
// and the child is visited twice, but its second visit sends nothing.
void Runtime::SendDestroyHook(Component& component) {
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (behaviour == nullptr) {
        return;
    }
    StopRoutinesOf(*behaviour);
    for (DelayedCall& call : delayedCalls) {
        if (call.owner == behaviour) {
            call.cancelled = true;
        }
    }
    if (behaviour->enableSent) {
        behaviour->enableSent = false;
        behaviour->OnDisable();
    }
    if (behaviour->awoken) {
        behaviour->awoken = false;
        behaviour->OnDestroy();
    }
}

void Runtime::SendDestroyHooks(SceneObject& object) {
    for (size_t index = 0; index < object.components.size(); ++index) {
        SendDestroyHook(*object.components[index]);
    }
    for (size_t index = 0; index < object.children.size(); ++index) {
        SendDestroyHooks(*object.children[index]);
    }
}

// Each round sends all hooks first, then purges the lists, then frees, so hooks can still read
// other objects of the same batch. Ids are noted up front because freeing one object may free
// another in the batch, and a raw pointer could not reveal that.
void Runtime::RemoveDestroyed() {
    // Destroy hooks may destroy more; each round deletes what the previous one asked for.
    while (!pendingDestroys.empty()) {
        std::vector<ObjectId> batch;
        for (Object* object : pendingDestroys) {
            batch.push_back(object->Id());
        }
        std::vector<Object*> objects;
        objects.swap(pendingDestroys);
        for (Object* object : objects) {
            if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
                SendDestroyHooks(*sceneObject);
            } else {
                // Whatever is queued and is not a scene object is taken to be a component; another
                // kind of Object would need its own branch here and in the freeing loop below.
                SendDestroyHook(*static_cast<Component*>(object));
            }
        }
        DropDestroyedFromLists();
        std::erase_if(delayedCalls, [](const DelayedCall& call) { return call.cancelled; });

        for (ObjectId id : batch) {
            // A child destroyed together with its parent is already gone with the parent.
            Object* object = detail::LookUpObjectRaw(id);
            if (object == nullptr) {
                continue;
            }
            if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
                std::unique_ptr<SceneObject> owned;
                if (SceneObject* parent = sceneObject->parent) {
                    auto& siblings = parent->children;
                    auto found = std::find_if(siblings.begin(), siblings.end(), [&](auto& child) {
                        return child.get() == sceneObject;
                    });
                    // Moved out before the erase, so the object dies at the end of this block,
                    // once its parent's child list is whole again.
                    owned = std::move(*found);
                    siblings.erase(found);
                } else if (sceneObject->scene != nullptr) {
                    owned = sceneObject->scene->TakeRoot(*sceneObject);
                }
            } else {
                auto* component = static_cast<Component*>(object);
                auto& list = component->Owner().components;
                std::erase_if(list, [&](auto& entry) { return entry.get() == component; });
            }
        }
    }
}

// Frees a tree without sending any hook. Marking has to come first, since the lists are purged by
// that mark, and the purge has to come before the reset.
void Runtime::DiscardUnstartedTree(std::unique_ptr<SceneObject> root) {
    if (!root) {
        return;
    }
    MarkDestroyed(*root);
    DropDestroyedFromLists();
    root.reset();
}

// Before the objects are freed, so no list holds a pointer to freed memory.
void Runtime::DropDestroyedFromLists() {
    std::erase_if(components, [](Component* c) { return c->IsDestroyed(); });
    std::erase_if(behaviours, [](Behaviour* b) { return b->IsDestroyed(); });
    std::erase_if(pendingStarts, [](Behaviour* b) { return b->IsDestroyed(); });
}

// Climbs to the top-level object and moves that whole tree, so keeping a child also keeps its
// parents and siblings. Nothing happens if the tree is already persistent or its top has no scene.
void Runtime::KeepAcrossSceneLoads(SceneObject& object) {
    SceneObject* top = &object;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    if (top->scene == persistentScene.get() || top->scene == nullptr) {
        return;
    }
    persistentScene->AddRoot(top->scene->TakeRoot(*top));
}

// ---- Scenes ---------------------------------------------------------------------------------

void Runtime::LoadScene(int buildIndex) {
    // Only notes the index; a later call in the same frame replaces it. RunFrame takes a negative
    // value as no request, and the range is checked when the load happens.
    pendingSceneLoad = buildIndex;
}

// Builds the new scene beside the old one, so a failed build leaves the running scene untouched.
// On success the old scene's destroy hooks run before the new scene's first Awake. Starts are
// merely queued here, so after a load at the end of a frame the scene is drawn once before any
// Start has run.
bool Runtime::LoadSceneNow(int buildIndex) {
    if (sceneSource == nullptr) {
        Log::Error("Cannot load scene " + std::to_string(buildIndex) + ": no content is loaded.");
        return false;
    }
    if (buildIndex < 0 || buildIndex >= sceneSource->SceneCount()) {
        Log::Error("Cannot load scene with build index " + std::to_string(buildIndex) +
                   ": the build list has " + std::to_string(sceneSource->SceneCount()) +
                   " scenes.");
        return false;
    }
    auto scene = std::make_unique<Scene>(sceneSource->SceneName(buildIndex), buildIndex);
    bool built;
    {
        // Holds hooks back until the whole scene exists, so no Awake sees it half built. The scope
        // closes before RefreshTree, which would otherwise skip every behaviour.
        BuildScope scope(*this);
        Scene* previous = SetBuildTarget(scene.get());
        built = sceneSource->BuildScene(buildIndex, *scene);
        SetBuildTarget(previous);
    }
    if (!built) {
        while (scene->RootCount() > 0) {
            DiscardUnstartedTree(scene->TakeRoot(scene->GetRoot(0)));
        }
        Log::Error("Scene '" + scene->Name() + "' was not started because its content has errors.");
        return false;
    }
    UnloadActiveScene();
    activeScene = std::move(scene);
    // Creation hooks may move objects out of the scene (kept across loads) or add new ones,
    // so walk a snapshot of the top-level objects.
    std::vector<Ref<SceneObject>> roots;
    for (size_t index = 0; index < activeScene->RootCount(); ++index) {
        roots.emplace_back(&activeScene->GetRoot(index));
    }
    for (const Ref<SceneObject>& root : roots) {
        // An earlier root's hooks may have destroyed this one; the handle then reads as empty and
        // the root is skipped.
        if (SceneObject* object = root.Get()) {
            RefreshTree(*object);
        }
    }
    return true;
}

void Runtime::UnloadActiveScene() {
    for (size_t index = 0; index < activeScene->RootCount(); ++index) {
        Destroy(activeScene->GetRoot(index));
    }
    RemoveDestroyed();
}

// ---- Routines and delayed calls ---------------------------------------------------------

RoutineHandle Runtime::StartRoutine(Behaviour& owner, Routine routine) {
    if (owner.IsDestroyed() || !owner.Owner().ActiveInHierarchy()) {
        Log::Warning("Routine not started: '" + owner.Owner().Path() +
                     "' is inactive. Activate the object before starting a routine on it.");
        return {};
    }
    const uint64_t id = nextRoutineId++;
    routines.push_back({id, routine.Release(), &owner});
    ResumeRoutine(routines.size() - 1);
    return {id};
}

void Runtime::ResumeRoutine(size_t index) {
    Routine::Handle handle = routines[index].handle;
    // Tells StopRoutine not to destroy a coroutine that is executing; it then only sets `stopped`,
    // and the frame is destroyed below once resume returns.
    routines[index].running = true;
    handle.resume();
    // The entry may have moved while the routine ran (it may start routines); the index holds.
    RoutineEntry& entry = routines[index];
    entry.running = false;
    if (handle.done() || entry.stopped) {
        handle.destroy();
        entry.handle = {};
        entry.stopped = true;
    }
}

// Resumes the routines whose wait is over. Entries added during the pass lie beyond `count`; they
// have already run their first step in StartRoutine.
void Runtime::RunRoutines() {
    const size_t count = routines.size();
    for (size_t index = 0; index < count; ++index) {
        RoutineEntry& entry = routines[index];
        // Must come before any use of `owner`: a stopped entry can outlive its behaviour until the
        // erase below, leaving that pointer invalid.
        if (entry.stopped) {
            continue;
        }
        if (entry.owner->IsDestroyed() || !entry.owner->Owner().ActiveInHierarchy()) {
            StopRoutine(entry.id);
            continue;
        }
        const detail::RoutineWait& wait = entry.handle.promise().wait;
        // A routine that suspended in this frame waits for a later one even if its time is up:
        // WaitForSeconds(0) called in frame 10 resumes in frame 11 at the earliest.
        if (clock.frameCount <= wait.suspendedFrame) {
            continue;
        }
        bool ready = true;
        if (wait.kind == detail::WaitKind::Seconds) {
            // With resumeAt at 0.5 and a summed time of 0.4999995, the tolerance lets the routine
            // go on now instead of one frame late.
            ready = clock.time + WaitTolerance >= wait.resumeAt;
        } else if (wait.kind == detail::WaitKind::Condition) {
            ready = !wait.condition || wait.condition();
        }
        if (ready) {
            ResumeRoutine(index);
        }
    }
    std::erase_if(routines, [](const RoutineEntry& entry) { return entry.stopped; });
}

// Marks the entry and leaves it in the list, because RunRoutines and ResumeRoutine hold indices
// into it. An unknown or finished id has no effect.
void Runtime::StopRoutine(uint64_t id) {
    for (RoutineEntry& entry : routines) {
        if (entry.id != id || entry.stopped) {
            continue;
        }
        entry.stopped = true;
        // A routine stopping itself is destroyed once its step returns.
        if (!entry.running && entry.handle) {
            entry.handle.destroy();
            entry.handle = {};
        }
    }
}

void Runtime::StopRoutinesOf(const Behaviour& owner) {
    for (RoutineEntry& entry : routines) {
        if (entry.owner == &owner && !entry.stopped) {
            StopRoutine(entry.id);
        }
    }
}

// Ids are handed out in rising order and not reused, so an ended routine answers false both while
// its entry lingers and after it is erased.
bool Runtime::IsRoutineRunning(uint64_t id) const {
    return std::any_of(routines.begin(), routines.end(),
                       [&](const RoutineEntry& entry) { return entry.id == id && !entry.stopped; });
}

// Runs the calls that are due, in the order they were added; those added meanwhile wait for the
// next frame. Unlike a routine, a call is not held back by an inactive owner, only by a destroyed
// one.
void Runtime::RunDelayedCalls() {
    const size_t count = delayedCalls.size();
    for (size_t index = 0; index < count; ++index) {
        if (delayedCalls[index].cancelled || delayedCalls[index].owner->IsDestroyed() ||
            clock.time + WaitTolerance < delayedCalls[index].dueAt) {
            continue;
        }
        // Marked before running, so the call fires once and is swept out below with the cancelled
        // ones.
        delayedCalls[index].cancelled = true;
        // The call may add delayed calls; take the action out before running it.
        std::function<void()> action = std::move(delayedCalls[index].action);
        action();
    }
    std::erase_if(delayedCalls, [](const DelayedCall& call) { return call.cancelled; });
}

}  // namespace engine
