// The behaviour lifecycle and the frame order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes every hook it receives, prefixed with its object's name, into the journal.
class Recorder : public Behaviour {
public:
    std::string label = "?";
    void DeclareFields(FieldVisitor& fields) override { fields.Field("label", label); }
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void Note(const std::string& hook) { Journal().push_back(Owner().Name() + ":" + hook); }
};
STACKSERVE_REGISTER_COMPONENT(Recorder);

class RuntimeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Journal().clear();
    }
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> taken;
        taken.swap(Journal());
        return taken;
    }
};

TEST_F(RuntimeTest, FrameRunsItsStepsInTheDocumentedOrder) {
    Runtime& rt = *runtime;
    rt.AddPhaseHandler(FramePhase::PlatformEvents, [] { Journal().push_back("events"); });
    rt.AddPhaseHandler(FramePhase::Physics, [] { Journal().push_back("physics"); });
    rt.AddPhaseHandler(FramePhase::Navigation, [] { Journal().push_back("navigation"); });
    rt.AddPhaseHandler(FramePhase::Tweens, [] { Journal().push_back("tweens"); });
    rt.AddPhaseHandler(FramePhase::Animation, [] { Journal().push_back("animation"); });
    rt.AddPhaseHandler(FramePhase::AdEvents, [] { Journal().push_back("ads"); });
    rt.AddPhaseHandler(FramePhase::Draw, [] { Journal().push_back("draw"); });

    SceneObject& object = SceneObject::Create("a");
    Recorder& recorder = object.AddComponent<Recorder>();
    recorder.StartRoutine([](Recorder* self) -> Routine {
        while (true) {
            co_await NextFrame();
            self->Note("routine");
        }
    }(&recorder));
    recorder.Invoke("late-call", 0.0f, [&] { recorder.Note("delayed"); });
    SceneObject& doomed = SceneObject::Create("doomed");
    doomed.AddComponent<Recorder>();
    TakeJournal();

    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{
                                 "events", "a:start", "doomed:start", "physics", "navigation",
                                 "a:update", "doomed:update", "a:routine", "a:delayed", "tweens",
                                 "animation", "a:late", "doomed:late", "ads", "draw"}));

    Destroy(doomed);
    StepFrames(1);
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"events", "physics", "navigation", "a:update", "a:routine",
                                        "tweens", "animation", "a:late", "ads", "doomed:disable",
                                        "doomed:destroy", "draw"}));
}

TEST_F(RuntimeTest, StartRunsOnceBeforeTheFirstUpdateAndWaitsForFirstActivation) {
    SceneObject& hidden = SceneObject::Create("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Recorder>();
    StepFrames(2);
    EXPECT_TRUE(TakeJournal().empty()) << "an inactive object runs no hook, not even Awake";

    hidden.SetActive(true);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"hidden:awake", "hidden:enable"}));
    StepFrames(1);
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"hidden:start", "hidden:update", "hidden:late"}));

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
            if (!spawned) {
                spawned = true;
                SceneObject::Create("child").AddComponent<Recorder>();
            }
        }
        bool spawned = false;
    };
    SceneObject::Create("spawner").AddComponent<Spawner>();
    StepFrames(1);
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
    const size_t liveBefore = runtime->LiveObjectCount();

    Destroy(parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(recorderRef) << "destroying an object ends its children's components too";
    EXPECT_EQ(runtime->LiveObjectCount(), liveBefore) << "freed only at the end of the frame";
    EXPECT_TRUE(FindObjectsOfType<Recorder>(true).empty()) << "it stops taking part at once";
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"child:disable", "child:destroy"}));
    EXPECT_EQ(runtime->LiveObjectCount(), liveBefore - 2);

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
    first.AddComponent<Recorder>().label = "3";

    std::vector<std::string> all;
    for (Recorder* found : FindObjectsOfType<Recorder>(true)) {
        all.push_back(found->label);
    }
    EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(FindObjectsOfType<Recorder>(false).size(), 2u);
}

TEST_F(RuntimeTest, EventSkipsDestroyedSubscribersAndToleratesChangesWhileRaised) {
    Event<int> event;
    SceneObject& a = SceneObject::Create("a");
    SceneObject& b = SceneObject::Create("b");
    std::vector<std::string> calls;
    event.Subscribe(a, [&](int value) {
        calls.push_back("a" + std::to_string(value));
        event.Unsubscribe(b);  // during the raise
        event.Subscribe(a, [&](int) { calls.push_back("late"); });
    });
    event.Subscribe(b, [&](int value) { calls.push_back("b" + std::to_string(value)); });
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));

    calls.clear();
    Destroy(a);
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
    EXPECT_NE(std::find(journal.begin(), journal.end(), "local:destroy"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "kept:destroy"), journal.end());
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 1u);
}

// Keeps its object across scene loads from its own Awake, as the audio manager does.
class KeepSelf : public Behaviour {
public:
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
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"second:awake", "second:enable",
                                                       "third:awake", "third:enable"}));
    EXPECT_EQ(runtime->PersistentScene().RootCount(), 1u);
}

}  // namespace
