// The behaviour lifecycle and the frame order.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Shared by all the tests in the process, as hooks and free lambdas alike write to it; the fixture
// empties it before each test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// What the real engine services leave behind that no hook reports: looked at before every
// journal line, so each service's effect lands between the lines of the steps around it.
class ServiceWatch {
public:
    // The positions at construction are the baseline, so only later movement is reported. Both
    // objects are held by reference and must outlive the watch.
    ServiceWatch(SceneObject& walker, SceneObject& camera)
        : walker(walker), camera(camera), walkerAt(Position(walker)), cameraAt(Position(camera)) {}
    void Look() {
        Notice("agent moved", walkerAt, Position(walker));
        Notice("camera placed", cameraAt, Position(camera));
    }

private:
    static Vector3 Position(SceneObject& object) { return object.GetTransform().Position(); }
    // `last` is a reference to the stored position and is updated here, so one movement gives one
    // line however often it is looked at. The line goes straight into the journal, since Write
    // would call back into Look.
    static void Notice(const char* what, Vector3& last, Vector3 now) {
        if (now != last) {
            last = now;
            Journal().push_back(what);
        }
    }
    SceneObject& walker;
    SceneObject& camera;
    Vector3 walkerAt;
    Vector3 cameraAt;
};
// Hands out the pointer itself by reference so that a test can set it. It does not own the watch,
// and null means that nothing is being watched.
ServiceWatch*& Watch() {
    static ServiceWatch* watch = nullptr;
    return watch;
}

// Looks before adding its own line, so a movement made since the previous line is entered ahead of
// this one.
void Write(const std::string& line) {
    if (Watch() != nullptr) {
        Watch()->Look();
    }
    Journal().push_back(line);
}

// Writes every hook it receives, prefixed with its object's name, into the journal.
class Recorder : public Behaviour {
public:
    std::string label = "?";
    // Lets scene content set the label, though the tests here set it directly.
    void DeclareFields(FieldVisitor& fields) override { fields.Field("label", label); }
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnTriggerEnter(Collider&) override { Note("trigger"); }
    void OnAnimatorIK(int) override { Note("ik"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    // Public, because the routine and the delayed call in the frame order test report through it
    // as well, which gives their lines the same prefix, such as "a:routine".
    void Note(const std::string& hook) { Write(Owner().Name() + ":" + hook); }
};
// Makes the class known by name, so the scene files written below can ask for a component of type
// "Recorder".
STACKSERVE_REGISTER_COMPONENT(Recorder);

class RuntimeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Journal().clear();
    }
    void TearDown() override {
        // Done ahead of the engine's own teardown: a hook writing during it would otherwise look
        // through a pointer to a local that no longer exists.
        Watch() = nullptr;  // a failed assertion may leave the test before it lets go
        EngineFixture::TearDown();
    }
    // Swaps the lines out and leaves the journal empty, so each comparison covers only what was
    // written since the last call.
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> taken;
        taken.swap(Journal());
        return taken;
    }
};

TEST_F(RuntimeTest, FrameRunsItsStepsInTheDocumentedOrder) {
    UseContent({"Main"});
    WriteContent("animations/Still.json",
                 R"({"initialState": "Idle", "states": {"Idle": {"clip": {"length": 1}}}})");
    // A mark at the head of every phase, added before any service exists: each service's own
    // handler then runs after the mark of the phase it joined, and its effect shows up after
    // that mark and before the next one.
    const std::pair<FramePhase, const char*> marks[] = {
        {FramePhase::PlatformEvents, "events"}, {FramePhase::Physics, "physics"},
        {FramePhase::Navigation, "navigation"}, {FramePhase::Tweens, "tweens"},
        {FramePhase::Animation, "animation"},   {FramePhase::CameraRig, "camera rig"},
        {FramePhase::AdEvents, "ads"},          {FramePhase::Draw, "draw"}};
    static_assert(std::size(marks) == FramePhaseCount, "a mark for every phase");
    for (const auto& [phase, mark] : marks) {
        // Marks go through Write and not straight into the journal, so that every phase boundary
        // also makes the watch look.
        runtime->AddPhaseHandler(phase, [mark] { Write(mark); });
    }

    // The real services, each with something to do from the second frame on.
    SceneObject& floor = SceneObject::Create("floor");
    // Lowered by half of the 0.2 thickness, which brings the walkable top to y = 0, the height of
    // the walker and of its destination.
    floor.GetTransform().SetPosition(Vector3(0.0f, -0.1f, 0.0f));
    floor.AddComponent<NavWalkable>().size = Vector3(20.0f, 0.2f, 20.0f);
    NavAgent& walker = SceneObject::Create("walker").AddComponent<NavAgent>();
    SceneObject& camera = SceneObject::Create("camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    StepFrames(1);  // the navigation mesh is built and the walker stands on it
    // An assertion rather than an expectation: without a path the walker would not move, and the
    // order compared below would mean nothing.
    ASSERT_TRUE(walker.SetDestination(Vector3(5.0f, 0.0f, 0.0f)));
    // Made after the first frame, so the camera still has to be moved in the recorded one. With no
    // blend it arrives in a single frame, so "camera placed" is missing from the frame after.
    VirtualCamera& view = SceneObject::Create("view").AddComponent<VirtualCamera>();
    view.GetTransform().SetPosition(Vector3(0.0f, 6.0f, -8.0f));
    view.blendSeconds = 0.0f;

    SceneObject& object = SceneObject::Create("a");
    // This trigger and the visitor's box are both left at the origin, so they overlap and the
    // first physics step reports an enter.
    object.AddComponent<BoxCollider>().isTrigger = true;
    object.AddComponent<Animator>().SetController("Still");
    Recorder& recorder = object.AddComponent<Recorder>();
    SceneObject::Create("visitor").AddComponent<BoxCollider>();
    // Shorter than a frame, so it completes in the first tween step it takes part in.
    Tweens::Move(object, Vector3(0.0f, 1.0f, 0.0f), 0.001f).OnComplete([] { Write("tween done"); });
    // Waits before its first note, so starting it writes nothing; from then on it adds one line in
    // each frame.
    recorder.StartRoutine([](Recorder* self) -> Routine {
        while (true) {
            co_await NextFrame();
            self->Note("routine");
        }
    }(&recorder));
    // A delay of zero does not call at once: the call comes in the next frame, after the routines.
    recorder.Invoke("late-call", 0.0f, [&] { recorder.Note("delayed"); });
    SceneObject& doomed = SceneObject::Create("doomed");
    doomed.AddComponent<Recorder>();
    // Built once everything is placed, so the set-up itself is not taken for movement.
    ServiceWatch watch(walker.Owner(), camera);
    Watch() = &watch;
    // Drops the awake and enable lines of the set-up, so the list starts with the recorded frame.
    TakeJournal();

    StepFrames(1);
    // Catches a movement made after the frame's last line, which would otherwise go unreported and
    // here would appear behind "draw".
    watch.Look();
    // A service's effect is noted just before the next line written, so "agent moved" between
    // "navigation" and "a:update" places the move in the navigation step. Start comes ahead of
    // physics, and routines and delayed calls follow every Update.
    EXPECT_EQ(
        TakeJournal(),
        (std::vector<std::string>{
            "events",        "a:start",   "doomed:start",  "physics",   "a:trigger",   "navigation",
            "agent moved",   "a:update",  "doomed:update", "a:routine", "a:delayed",   "tweens",
            "tween done",    "animation", "a:ik",          "a:late",    "doomed:late", "camera rig",
            "camera placed", "ads",       "draw"}));

    // Destroyed between frames, so it gets no update or late update in the next one; its disable
    // and destroy hooks run after the ad step and before drawing. Start, trigger enter, the
    // delayed call and the tween's end do not come a second time.
    Destroy(doomed);
    StepFrames(1);
    watch.Look();
    // Lets go of the watch before it leaves scope.
    Watch() = nullptr;
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{
                                 "events", "physics", "navigation", "agent moved", "a:update",
                                 "a:routine", "tweens", "animation", "a:ik", "a:late", "camera rig",
                                 "ads", "doomed:disable", "doomed:destroy", "draw"}));
}

TEST_F(RuntimeTest, StartRunsOnceBeforeTheFirstUpdateAndWaitsForFirstActivation) {
    SceneObject& hidden = SceneObject::Create("hidden");
    // Switched off before the component is added, because adding one to an active object runs
    // Awake and OnEnable straight away.
    hidden.SetActive(false);
    hidden.AddComponent<Recorder>();
    StepFrames(2);
    EXPECT_TRUE(TakeJournal().empty()) << "an inactive object runs no hook, not even Awake";

    // Awake and OnEnable run inside SetActive itself, with no frame in between, while Start waits
    // for the next frame.
    hidden.SetActive(true);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"hidden:awake", "hidden:enable"}));
    StepFrames(1);
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"hidden:start", "hidden:update", "hidden:late"}));

    // Both changes fall between two frames, yet each sends its hook at once, so neither is lost by
    // cancelling the other out.
    hidden.SetActive(false);
    hidden.SetActive(true);
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"hidden:disable", "hidden:enable",
                                                       "hidden:update", "hidden:late"}))
        << "Awake and Start run once per life";
}

TEST_F(RuntimeTest, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsUpdate) {
    class Spawner : public Behaviour {
    public:
        void Update() override {
            // The flag limits this to one child, so the second frame shows that child's hooks and
            // no others.
            if (!spawned) {
                spawned = true;
                SceneObject::Create("child").AddComponent<Recorder>();
            }
        }
        bool spawned = false;
    };
    SceneObject::Create("spawner").AddComponent<Spawner>();
    StepFrames(1);
    // Awake and OnEnable ran inside AddComponent, in the middle of the update pass. The child gets
    // neither an update nor a late update in that same frame.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"child:awake", "child:enable"}));
    StepFrames(1);
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"child:start", "child:update", "child:late"}));
}

TEST_F(RuntimeTest, DestroyIsDeferredButRefsEmptyAtOnce) {
    SceneObject& parent = SceneObject::Create("parent");
    SceneObject& child = SceneObject::Create("child", &parent);
    Recorder& recorder = child.AddComponent<Recorder>();
    Ref<SceneObject> parentRef(parent);
    Ref<Recorder> recorderRef(recorder);
    StepFrames(1);
    TakeJournal();
    // Counted after the first frame, so the comparisons below show just what destroying the pair
    // changes.
    const size_t liveBefore = runtime->LiveObjectCount();

    Destroy(parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(recorderRef) << "destroying an object ends its children's components too";
    EXPECT_EQ(runtime->LiveObjectCount(), liveBefore) << "freed only at the end of the frame";
    EXPECT_TRUE(FindObjectsOfType<Recorder>(true).empty()) << "it stops taking part at once";
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"child:disable", "child:destroy"}));
    // Two objects fewer: the parent and the child that went with it.
    EXPECT_EQ(runtime->LiveObjectCount(), liveBefore - 2);

    // Created right after two objects were freed, so it may take over one of their places; the old
    // handle must stay empty even so.
    SceneObject& reused = SceneObject::Create("reused");
    EXPECT_FALSE(parentRef) << "a reused slot does not revive an old handle";
    EXPECT_EQ(Ref<SceneObject>(reused).Get(), &reused);
}

TEST_F(RuntimeTest, FindAllIncludesHiddenObjectsInCreationOrder) {
    SceneObject& first = SceneObject::Create("first");
    first.AddComponent<Recorder>().label = "1";
    SceneObject& hiddenParent = SceneObject::Create("hiddenParent");
    hiddenParent.SetActive(false);
    SceneObject::Create("second", &hiddenParent).AddComponent<Recorder>().label = "2";
    // Goes on the first object but is made last. The expected 1, 2, 3 therefore shows the order of
    // the components' creation, not a walk object by object, which would give 1, 3, 2.
    first.AddComponent<Recorder>().label = "3";

    std::vector<std::string> all;
    for (Recorder* found : FindObjectsOfType<Recorder>(true)) {
        all.push_back(found->label);
    }
    EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3"}));
    // Leaves out the component labelled 2: its own object was never switched off, but its parent
    // is inactive.
    EXPECT_EQ(FindObjectsOfType<Recorder>(false).size(), 2u);
}

TEST_F(RuntimeTest, EventSkipsDestroyedSubscribersAndToleratesChangesWhileRaised) {
    Event<int> event;
    SceneObject& a = SceneObject::Create("a");
    SceneObject& b = SceneObject::Create("b");
    std::vector<std::string> calls;
    event.Subscribe(a, [&](int value) {
        calls.push_back("a" + std::to_string(value));
        // The callback of `b` is still ahead in this raise, and removing it now must keep it from
        // being called.
        event.Unsubscribe(b);  // during the raise
        // A subscriber added during a raise is not called in that raise, which is why "late" is
        // missing from the expected calls.
        event.Subscribe(a, [&](int) { calls.push_back("late"); });
    });
    event.Subscribe(b, [&](int value) { calls.push_back("b" + std::to_string(value)); });
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));

    calls.clear();
    Destroy(a);
    // Both subscriptions of `a` end with it, including the one added during the raise, and `b` was
    // unsubscribed, so nothing is left.
    EXPECT_FALSE(event.HasSubscribers());
    event.Invoke(2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RuntimeTest, PauseReachesActiveBehavioursAndPersistentObjectsSurviveLoads) {
    UseContent({"One", "Two"});
    WriteContent("scenes/One.json",
                 R"({"objects": [{"name": "local", "components": [{"type": "Recorder"}]}]})");
    WriteContent("scenes/Two.json", R"({"objects": []})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    SceneObject& kept = SceneObject::Create("kept");
    kept.AddComponent<Recorder>();
    DontDestroyOnLoad(kept);
    SceneObject& off = SceneObject::Create("off");
    // Only the component is disabled while its object stays active; that is enough to keep the
    // pause from reaching it.
    off.AddComponent<Recorder>().SetEnabled(false);
    StepFrames(1);
    TakeJournal();

    runtime->SendApplicationPause(true);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"local:pause", "kept:pause"}));

    runtime->LoadScene(1);
    EXPECT_EQ(runtime->ActiveScene().Name(), "One") << "a load waits for the end of the frame";
    StepFrames(1);
    EXPECT_EQ(runtime->ActiveScene().Name(), "Two");
    EXPECT_EQ(runtime->ActiveScene().BuildIndex(), 1);
    std::vector<std::string> journal = TakeJournal();
    // The frame also writes update and late update lines, so the single line is searched for
    // instead of comparing the whole journal.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "local:destroy"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "kept:destroy"), journal.end());
    // Hidden and disabled components are counted here too, so the one found is that of `kept`;
    // `off` was not marked to be kept and went with the scene.
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 1u);
}

// Keeps its object across scene loads from its own Awake, as the audio manager does.
class KeepSelf : public Behaviour {
public:
    // Runs while the scene is still being loaded, so the object leaves that scene's roots in the
    // middle of the load.
    void Awake() override { DontDestroyOnLoad(Owner()); }
};
STACKSERVE_REGISTER_COMPONENT(KeepSelf);

TEST_F(RuntimeTest, ObjectKeptAcrossLoadsDuringTheLoadDoesNotSkipTheOthers) {
    UseContent({"One"});
    WriteContent("scenes/One.json", R"({"objects": [
        {"name": "kept", "components": [{"type": "KeepSelf"}]},
        {"name": "second", "components": [{"type": "Recorder"}]},
        {"name": "third", "components": [{"type": "Recorder"}]}]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    // With `kept` taken out, the objects behind it move up by one place. A walk that went by
    // position would pass over "second", so both remaining objects must show up, in file order.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"second:awake", "second:enable",
                                                       "third:awake", "third:enable"}));
    // The kept object now belongs to the persistent scene and is its one root.
    EXPECT_EQ(runtime->PersistentScene().RootCount(), 1u);
}

}  // namespace
