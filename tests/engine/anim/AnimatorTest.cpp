// Animator: transitions and cross-fades, triggers, clip events with their weights, the IK pass,
// graph content errors, and the shipped graphs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationGraph.h"
#include "engine/anim/Animator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Idle and a one-second walk with footsteps at a quarter and three quarters.
std::string WalkGraph(float blendIn, float blendOut) {
    // The two transitions test the same bool for opposite values, so just one of them can be taken
    // at a time and IsMoving alone drives the graph. The blend times are spliced in as text in
    // seconds: 0.2f becomes "0.200000".
    return R"({"parameters": {"IsMoving": {"type": "bool"}},
        "initialState": "Idle",
        "states": {
            "Idle": {"clip": {"length": 2}},
            "Walk": {"clip": {"length": 1, "events": [{"name": "Footstep", "time": 0.25},
                                                      {"name": "Footstep", "time": 0.75}]}}},
        "transitions": [
            {"from": "Idle", "to": "Walk", "blend": )" +
           std::to_string(blendIn) + R"(,
             "conditions": [{"parameter": "IsMoving", "equals": true}]},
            {"from": "Walk", "to": "Idle", "blend": )" +
           std::to_string(blendOut) + R"(,
             "conditions": [{"parameter": "IsMoving", "equals": false}]}]})";
}

// Records what reaches it from the animator on its object.
class AnimationListener : public Behaviour {
public:
    std::vector<std::pair<std::string, float>> events;
    void OnAnimationEvent(std::string_view name, float clipWeight) override {
        // The name arrives as a view, so it is copied into a string that stays valid after the
        // callback returns.
        events.emplace_back(std::string(name), clipWeight);
    }
};

class AnimatorTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Main is the scene at index 0, which the tests that go through LoadSceneNow(0) write and
        // load.
        UseContent({"Main"});
    }
    Animator& MakeAnimated(const std::string& graphName, const std::string& graph,
                           const std::string& objectName = "Hero") {
        // The graph file has to exist before SetController looks it up. Graphs are named by their
        // file name, without the folder or the extension.
        WriteContent("animations/" + graphName + ".json", graph);
        return MakeAnimatedWith(graphName, objectName);
    }
    Animator& MakeAnimatedWith(const std::string& graphName, const std::string& objectName) {
        // No scene file is needed here: the object is created directly, and the caller gets a
        // reference to a component that the object owns.
        auto& animator = SceneObject::Create(objectName).AddComponent<Animator>();
        animator.SetController(graphName);
        return animator;
    }
};

TEST_F(AnimatorTest, IsMovingCrossFadesIdleAndWalkLinearlyOverTheBlend) {
    Animator& animator = MakeAnimated("Walker", WalkGraph(0.2f, 0.5f));
    // SetController enters the initial state at once, so the state and its weight can be read
    // before any frame has run.
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_EQ(animator.StateWeight("Idle"), 1.0f);

    animator.SetBool("IsMoving", true);
    // The loop ends at 11 because frame 12 lands on the end of the blend, where rounding of the
    // summed frame times could decide either way. Frame 1 must already show a weight of 1/12: the
    // step that takes the transition also advances the blend.
    for (int frame = 1; frame <= 11; ++frame) {  // 0.2 s is 12 frames
        StepFrames(1);
        SCOPED_TRACE(frame);
        EXPECT_EQ(animator.CurrentStateName(), "Walk");
        EXPECT_TRUE(animator.IsInTransition());
        EXPECT_NEAR(animator.StateWeight("Walk"), frame / 12.0f, 1e-4f);
        EXPECT_NEAR(animator.StateWeight("Idle") + animator.StateWeight("Walk"), 1.0f, 1e-5f);
    }
    // One frame reaches the end of the blend and one more gets past any rounding, so the weights
    // can be compared exactly.
    StepFrames(2);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.StateWeight("Walk"), 1.0f);
    EXPECT_EQ(animator.StateWeight("Idle"), 0.0f);
    EXPECT_EQ(animator.NormalizedTime("Idle"), 0.0f) << "a state that stopped playing rewinds";

    animator.SetBool("IsMoving", false);
    // 15 frames are 0.25 s, half of the 0.5 s blend out.
    StepFrames(15);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_NEAR(animator.StateWeight("Idle"), 0.5f, 1e-3f);
    // Turning back mid-fade blends from where the weights are, still summing to 1.
    animator.SetBool("IsMoving", true);
    // The way back uses the 0.2 s blend. Six frames are half of it, so Walk covers half of the 0.5
    // it still lacks: 0.5 + 0.25 = 0.75.
    StepFrames(6);
    EXPECT_NEAR(animator.StateWeight("Walk"), 0.5f + 0.5f * 0.5f, 1e-3f);
    EXPECT_NEAR(animator.StateWeight("Idle") + animator.StateWeight("Walk"), 1.0f, 1e-5f);
    // This makes 13 frames for a blend of 12, which leaves one to spare.
    StepFrames(7);
    EXPECT_EQ(animator.StateWeight("Walk"), 1.0f);
}

TEST_F(AnimatorTest, ClipTimesFollowScaledTimeAndSpeedAndOneShotsStopAtTheEnd) {
    // Idle has no "loop" key and relies on looping being the default; Wave turns it off. The blend
    // of 0 lets Wave start at full weight in the frame that takes the trigger.
    WriteContent("animations/Waver.json", R"({
        "parameters": {"Wave": {"type": "trigger"}},
        "initialState": "Idle",
        "states": {"Idle": {"clip": {"length": 1}},
                   "Wave": {"clip": {"length": 0.5, "loop": false}}},
        "transitions": [{"from": "Idle", "to": "Wave", "blend": 0,
                         "conditions": [{"parameter": "Wave"}]}]})");
    // The speed comes from the scene file here, so the test also covers reading the animator's
    // fields when a scene loads.
    WriteContent("scenes/Main.json", R"({"objects": [
        {"name": "Hero", "components": [{"type": "Animator", "controller": "Waver",
                                         "speed": 0.5}]}]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    Animator* animator = runtime->ActiveScene().FindByPath("Hero")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->Controller(), nullptr);

    Time::SetTimeScale(2.0f);  // with speed 0.5: one clip second per frame second
    // 45 frames are 0.75 s, and the clip is 1 s long.
    StepFrames(45);
    EXPECT_NEAR(animator->NormalizedTime("Idle"), 0.75f, 1e-3f);
    // 75 frames in all make 1.25 cycles, and the whole cycle is dropped to leave 0.25.
    StepFrames(30);
    EXPECT_NEAR(animator->NormalizedTime("Idle"), 0.25f, 1e-3f) << "looping clips cycle";

    animator->SetTrigger("Wave");
    // 15 frames are 0.25 s of a 0.5 s clip. The frame that takes the transition counts in full
    // towards the new clip, otherwise this would read about 0.47.
    StepFrames(15);
    EXPECT_NEAR(animator->NormalizedTime("Wave"), 0.5f, 1e-3f);
    // By now 1.25 s have passed, two and a half times the clip's length, so the time must have
    // been clamped to exactly 1.
    StepFrames(60);
    EXPECT_EQ(animator->NormalizedTime("Wave"), 1.0f) << "a one-shot clip holds its last pose";

    Time::SetTimeScale(0.0f);
    animator->SetSpeed(3.0f);
    const float idleBefore = animator->NormalizedTime("Wave");
    StepFrames(10);
    EXPECT_EQ(animator->NormalizedTime("Wave"), idleBefore) << "paused time stops the clips";
}

TEST_F(AnimatorTest, TriggersFireOnceAndAreConsumed) {
    Animator& animator = MakeAnimated("Seat", R"({
        "parameters": {"Sit": {"type": "trigger"}},
        "initialState": "Idle",
        "states": {"Idle": {"clip": {"length": 1}}, "Sit": {"clip": {"length": 0.5}}},
        "transitions": [
            {"from": "Idle", "to": "Sit", "blend": 0, "conditions": [{"parameter": "Sit"}]},
            {"from": "Sit", "to": "Idle", "blend": 0, "exitTime": 1}]})");

    animator.SetTrigger("Sit");
    // GetBool also reads triggers: it is true while one is set and not yet consumed.
    EXPECT_TRUE(animator.GetBool("Sit"));
    StepFrames(1);
    EXPECT_EQ(animator.CurrentStateName(), "Sit");
    EXPECT_FALSE(animator.GetBool("Sit")) << "taking the transition consumes the trigger";
    // With the frame above this makes 36 frames, or 0.6 s. The exit comes at about frame 30, so a
    // few frames of rounding do not matter.
    StepFrames(35);  // the sit clip's one cycle (0.5 s) is its exit time
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    StepFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Idle") << "a consumed trigger does not fire again";

    // Set where no transition takes it: it waits, then fires once back in Idle.
    animator.SetTrigger("Sit");
    StepFrames(1);
    // The graph is already in Sit, whose one way out tests the exit time and not the trigger, so
    // the trigger stays set.
    animator.SetTrigger("Sit");
    EXPECT_EQ(animator.CurrentStateName(), "Sit");
    // 21 frames are 0.35 s, still short of the 0.5 s exit.
    StepFrames(20);
    EXPECT_TRUE(animator.GetBool("Sit"));
    // At about frame 30 the graph goes back to Idle, where the waiting trigger sends it to Sit
    // again. At frame 41 this second sit has run for only some ten frames, well before its own
    // exit.
    StepFrames(20);
    EXPECT_EQ(animator.CurrentStateName(), "Sit") << "the waiting trigger fired on return";
    EXPECT_FALSE(animator.GetBool("Sit"));

    // The second sit needs about 20 more frames to finish. With no trigger left, the graph then
    // rests in Idle.
    StepFrames(40);
    ASSERT_EQ(animator.CurrentStateName(), "Idle");
    animator.SetTrigger("Sit");
    // The reset comes before any step, so the graph is never evaluated with the trigger set.
    animator.ResetTrigger("Sit");
    StepFrames(5);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, FootstepsReachTheObjectsBehavioursWithTheClipWeight) {
    // With no blend in, the walk has full weight from its first frame, so the first footstep must
    // carry exactly 1.
    Animator& animator = MakeAnimated("Walker", WalkGraph(0.0f, 0.5f));
    auto& listener = animator.Owner().AddComponent<AnimationListener>();
    auto& disabled = animator.Owner().AddComponent<AnimationListener>();
    // The disabled listener shares the animator's object and the bystander has an object of its
    // own, so each checks a different reason for not getting events.
    disabled.SetEnabled(false);
    auto& elsewhere = SceneObject::Create("Bystander").AddComponent<AnimationListener>();

    animator.SetBool("IsMoving", true);
    StepFrames(24);  // the walk is at 0.4 of its cycle: one footstep at full weight
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0], std::make_pair(std::string("Footstep"), 1.0f));

    // Stopping blends the walk out over 0.5 s; its 0.75 footstep comes 0.35 s in.
    animator.SetBool("IsMoving", false);
    // The blend ends with the walk at 0.9 of its cycle, before the next footstep at 1.25, so one
    // second of frames can add just one event.
    StepFrames(60);
    ASSERT_EQ(listener.events.size(), 2u) << "the walk stops stepping once blended out";
    EXPECT_EQ(listener.events[1].first, "Footstep");
    // The weight falls from 1 to 0 over 0.5 s, so after 0.35 s it is 1 - 0.35 / 0.5 = 0.3. One
    // frame changes it by about 0.033, and the tolerance allows for the event being weighed a
    // frame early or late.
    EXPECT_NEAR(listener.events[1].second, 0.3f, 0.04f);
    EXPECT_LT(listener.events[1].second, 0.5f);

    EXPECT_TRUE(disabled.events.empty());
    EXPECT_TRUE(elsewhere.events.empty());
}

TEST_F(AnimatorTest, ShortClipsRaiseEveryEventTheyCrossInAStep) {
    // Parameters and transitions are both left out: a graph needs neither to load and play.
    Animator& animator = MakeAnimated("Tapper", R"({
        "initialState": "Tap",
        "states": {"Tap": {"clip": {"length": 0.01, "events": [{"name": "Tick", "time": 0}]}}}})");
    auto& listener = animator.Owner().AddComponent<AnimationListener>();
    // The event at time 0 fires when the clip starts and again at each wrap, which gives one tick
    // more than the five wraps.
    StepFrames(1, 0.055f);  // 5.5 cycles: ticks at 0, 1, 2, 3, 4 and 5
    EXPECT_EQ(listener.events.size(), 6u);
}

// Journals its hooks with what the animator shows at that moment, and sets IK goals.
class IKProbe : public Behaviour {
public:
    // Not owned. It must be set before the first frame, since every hook writes through it without
    // a check.
    std::vector<std::string>* journal = nullptr;
    int updates = 0;
    void Update() override {
        // The bool changes in the second update, before the animator steps in that frame. The
        // journal line below must still say Idle, because setting a parameter does not move the
        // graph until that step.
        if (++updates == 2) {
            GetComponent().SetBool("IsMoving", true);
        }
        journal->push_back("update " + GetComponent().CurrentStateName());
    }
    void OnAnimatorIK(int layerIndex) override {
        Animator& animator = GetComponent();
        journal->push_back("ik " + std::to_string(layerIndex) + " " + animator.CurrentStateName());
        // Goals are set in the first IK pass only, so what the test reads frames later has been
        // kept by the animator and not written again.
        if (updates == 1) {
            // 1.7 and -0.3 lie outside the range of a weight and must be stored as 1 and 0; 0.4
            // must be stored unchanged.
            animator.SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.7f);
            animator.SetIKRotationWeight(AvatarIKGoal::RightHand, -0.3f);
            animator.SetIKRotationWeight(AvatarIKGoal::LeftFoot, 0.4f);
            animator.SetIKPosition(AvatarIKGoal::LeftHand, {1.0f, 2.0f, 3.0f});
            animator.SetIKRotation(AvatarIKGoal::RightHand, Quat::Euler(0.0f, 90.0f, 0.0f));
        }
    }
    void LateUpdate() override { journal->push_back("late"); }
    Animator& GetComponent() { return *Owner().GetComponent<Animator>(); }
};

TEST_F(AnimatorTest, IKPassRunsAfterTheStepWithinTheFrameAndGoalsAreKept) {
    // Both blends are 0, so the state name is the only thing that changes when the graph moves.
    Animator& animator = MakeAnimated("Walker", WalkGraph(0.0f, 0.0f));
    std::vector<std::string> journal;
    animator.Owner().AddComponent<IKProbe>().journal = &journal;

    StepFrames(2);
    // Each frame runs Update, the animator's step with its IK pass, then LateUpdate. In the second
    // frame the IK pass already sees Walk, so a bool set in Update takes effect within the same
    // frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"update Idle", "ik 0 Idle", "late", "update Idle",
                                                 "ik 0 Walk", "late"}));

    StepFrames(5);
    EXPECT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::LeftHand), 1.0f);
    EXPECT_EQ(animator.GetIKRotationWeight(AvatarIKGoal::RightHand), 0.0f);
    EXPECT_EQ(animator.GetIKRotationWeight(AvatarIKGoal::LeftFoot), 0.4f);
    // This goal was never set, so it shows the default weight.
    EXPECT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::RightFoot), 0.0f);
    EXPECT_EQ(animator.GetIKPosition(AvatarIKGoal::LeftHand), Vector3(1.0f, 2.0f, 3.0f));
    // The rotations are compared by the angle between them, which tolerates rounding in the
    // components.
    EXPECT_NEAR(Quat::Angle(animator.GetIKRotation(AvatarIKGoal::RightHand),
                            Quat::Euler(0.0f, 90.0f, 0.0f)),
                0.0f, 1e-3f);
}

TEST_F(AnimatorTest, UnknownParametersWarnOncePerNameAndChangeNothing) {
    Animator& animator = MakeAnimated("Seat", R"({
        "parameters": {"Sit": {"type": "trigger"}, "IsMoving": {"type": "bool"}},
        "initialState": "Idle",
        "states": {"Idle": {"clip": {"length": 1}}, "Sit": {"clip": {"length": 1}}},
        "transitions": [{"from": "Idle", "to": "Sit", "conditions": [{"parameter": "Sit"}]}]})");
    // The capture starts once the graph is loaded, so the total below counts only what the loop
    // causes.
    LogCapture log;
    for (int repeat = 0; repeat < 3; ++repeat) {
        // Three different calls use the same unknown name in each round, nine uses in all, and
        // they share a single warning.
        animator.SetBool("Sitting", true);
        animator.SetTrigger("Sitting");
        EXPECT_FALSE(animator.GetBool("Sitting"));
        animator.SetBool("Sit", true);    // a trigger through the bool call
        animator.SetTrigger("IsMoving");  // a bool through the trigger call
        // An unknown state reads as weight 0 and gets one warning as well.
        EXPECT_EQ(animator.StateWeight("Run"), 0.0f);
        StepFrames(1);
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Sitting'"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Sit' is a trigger"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'IsMoving' is a bool"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Run'"), 1);
    // The four warnings above must be all that was logged.
    EXPECT_EQ(log.Lines().size(), 4u);
    // The Sit transition needs only its trigger, so staying in Idle after three steps shows that
    // the mismatched SetBool did not set it.
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_FALSE(animator.GetBool("IsMoving"));
}

TEST_F(AnimatorTest, DeactivatingRestartsTheGraphButKeepsIKGoals) {
    Animator& animator = MakeAnimated("Walker", WalkGraph(0.0f, 0.5f));
    animator.SetBool("IsMoving", true);
    animator.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.6f);
    StepFrames(10);
    ASSERT_EQ(animator.CurrentStateName(), "Walk");

    animator.Owner().SetActive(false);
    StepFrames(3);
    animator.Owner().SetActive(true);
    // No frame runs after the object is activated again, so the restart cannot wait for the
    // animator's next step. Parameters go back to their defaults along with the state.
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_FALSE(animator.GetBool("IsMoving"));
    // IK goals are kept apart from the graph's state, so the restart leaves them alone.
    EXPECT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::RightHand), 0.6f);
}

TEST_F(AnimatorTest, BrokenGraphsAreReportedWithTheFileAndTheKey) {
    // Each case breaks this graph in one place.
    auto graph = [](const std::string& parameters, const std::string& states,
                    const std::string& transitions, const std::string& initial = "Idle") {
        return R"({"parameters": )" + parameters + R"(, "initialState": ")" + initial +
               R"(", "states": )" + states + R"(, "transitions": )" + transitions + "}";
    };
    const std::string parameters = R"({"IsMoving": {"type": "bool"}, "Go": {"type": "trigger"}})";
    const std::string states =
        R"({"Idle": {"clip": {"length": 1}}, "Walk": {"clip": {"length": 1}}})";
    const std::string moving = R"({"parameter": "IsMoving", "equals": true})";
    // The expected text starts with the path to the offending key, with array entries counted from
    // 0, so the error leads straight to the place in the file.
    struct Case {
        std::string text;
        std::string expected;  // after "<file>: "
    };
    // All but the last case go through the lambda with one argument changed. The second case puts
    // a valid transition before the broken one, to show that the index in the message is that of
    // the broken entry. The last is cut off mid-object and fails before any key can be looked at.
    const std::vector<Case> cases = {
        {graph(
             parameters, states,
             R"([{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsMovin", "equals": true}]}])"),
         "transitions[0].conditions[0].parameter: no parameter named 'IsMovin'"},
        {graph(parameters, states,
               R"([{"from": "Idle", "to": "Walk", "conditions": [)" + moving +
                   R"(]}, {"from": "Any", "to": "Wlak", "conditions": [)" + moving + "]}]"),
         "transitions[1].to: no state named 'Wlak'"},
        {graph(parameters, states, R"([{"from": "Idel", "to": "Walk", "exitTime": 1}])"),
         "transitions[0].from: no state named 'Idel'"},
        {graph(parameters, states,
               R"([{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsMoving"}]}])"),
         "transitions[0].conditions[0].equals: missing"},
        {graph(
             parameters, states,
             R"([{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Go", "equals": true}]}])"),
         "transitions[0].conditions[0].equals: 'Go' is a trigger"},
        {graph(parameters, states, R"([{"from": "Idle", "to": "Walk"}])"),
         "transitions[0]: needs at least one condition or an exitTime"},
        {graph(parameters, states,
               R"([{"from": "Idle", "to": "Walk", "blend": -1, "exitTime": 1}])"),
         "transitions[0].blend: must be at least 0"},
        {graph(parameters, R"({"Idle": {"clip": {"length": 0}}})", "[]"),
         "states.Idle.clip.length: must be more than 0"},
        {graph(parameters, R"({"Idle": {"clip": {"lenght": 1}}})", "[]"),
         "states.Idle.clip.lenght: unknown key 'lenght'"},
        {graph(parameters,
               R"({"Idle": {"clip": {"length": 1, "events": [{"name": "Step", "time": 1.5}]}}})",
               "[]"),
         "states.Idle.clip.events[0].time: must be a normalised time in [0, 1]"},
        {graph(R"({"IsMoving": {"type": "float"}})", states, "[]"),
         "parameters.IsMoving.type: expected \"bool\" or \"trigger\""},
        {graph(parameters, states, "[]", "Sleep"), "initialState: no state named 'Sleep'"},
        {"{\"states\": ", "not valid JSON"},
    };
    LogCapture log;
    for (size_t index = 0; index < cases.size(); ++index) {
        // Each case needs its own name because a failed lookup is remembered by name: reusing one
        // would return the earlier failure without reading the new file.
        const std::string name = "Broken" + std::to_string(index);
        SCOPED_TRACE(name);
        WriteContent("animations/" + name + ".json", cases[index].text);
        log.Clear();
        EXPECT_EQ(AnimationGraph::FindAsset(name), nullptr);
        const std::string file = contentDir.Path() + "/animations/" + name + ".json";
        EXPECT_EQ(log.CountContaining(LogLevel::Error, file + ": " + cases[index].expected), 1)
            << (log.Lines().empty() ? "(nothing logged)" : log.Lines()[0].text);
        // The log is emptied again so that the second lookup can be seen to return null without
        // repeating the error.
        log.Clear();
        EXPECT_EQ(AnimationGraph::FindAsset(name), nullptr);
        EXPECT_TRUE(log.Lines().empty()) << "a broken graph is reported once";
    }
}

TEST_F(AnimatorTest, SceneNamingAMissingGraphDoesNotLoad) {
    WriteContent("scenes/Main.json", R"({"objects": [
        {"name": "Hero", "components": [{"type": "Animator", "controller": "Ghost"}]}]})");
    LogCapture log;
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    // The failure is logged twice, from both ends: once for the graph file that cannot be opened,
    // and once for the scene, object and field that name it.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "animations/Ghost.json: cannot be opened"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "Main.json: Hero: Animator.controller: no animation graph "
                                  "named 'Ghost'"),
              1);
}

class ShippedAnimationGraphsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // This runs after the base SetUp so that the library of shipped content is the one in
        // place when the tests start.
        content = std::make_unique<ContentLibrary>(STACKSERVE_CONTENT_DIR);
    }
};

TEST_F(ShippedAnimationGraphsTest, EveryGraphLoads) {
    // Comparing with an empty list, rather than checking its size, makes a failure print the
    // problems that were found.
    EXPECT_EQ(AnimationGraph::CheckAll(STACKSERVE_CONTENT_DIR), std::vector<std::string>{});
}

TEST_F(ShippedAnimationGraphsTest, CharactersWalkWithFootstepsWhileMoving) {
    // The objects of earlier rounds stay alive and keep stepping, but each listener hears only the
    // animator on its own object.
    for (const char* name : {"Player", "Employee", "Customer"}) {
        SCOPED_TRACE(name);
        auto& animator = SceneObject::Create(name).AddComponent<Animator>();
        animator.SetController(name);
        auto& listener = animator.Owner().AddComponent<AnimationListener>();
        animator.SetBool("IsMoving", true);
        // Two seconds are enough to finish the blend into Walk and to pass several footsteps, the
        // last of them at full weight.
        StepFrames(120);
        EXPECT_EQ(animator.CurrentStateName(), "Walk");
        EXPECT_EQ(animator.StateWeight("Walk"), 1.0f);
        // This is an assertion and not an expectation because back() on an empty list would be
        // undefined.
        ASSERT_GE(listener.events.size(), 2u);
        EXPECT_EQ(listener.events.back(), std::make_pair(std::string("Footstep"), 1.0f));
        animator.SetBool("IsMoving", false);
        StepFrames(60);
        EXPECT_EQ(animator.CurrentStateName(), "Idle");
        EXPECT_EQ(animator.StateWeight("Idle"), 1.0f);
    }
}

TEST_F(ShippedAnimationGraphsTest, CustomerSitsEatsAndLeaves) {
    auto& animator = SceneObject::Create("Customer").AddComponent<Animator>();
    animator.SetController("Customer");
    animator.SetBool("IsMoving", true);
    StepFrames(30);
    ASSERT_EQ(animator.CurrentStateName(), "Walk");

    // Arriving at the seat: stops and sits in the same frame.
    animator.SetBool("IsMoving", false);
    // Both parameters are set before the next step, so the graph sees them together and must end
    // in Sit, not stay in Idle.
    animator.SetTrigger("Sit");
    StepFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Sit");
    animator.SetTrigger("Eat");
    StepFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Eat");
    animator.SetTrigger("Leave");
    // With IsMoving set as well, leaving must end in Walk. The last part of the test leaves with
    // it false and must end in Idle.
    animator.SetBool("IsMoving", true);
    StepFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Walk");
    // No trigger may be left over: a waiting Sit, for example, could seat the customer again
    // later.
    EXPECT_FALSE(animator.GetBool("Leave"));
    EXPECT_FALSE(animator.GetBool("Sit"));

    // Leaving from the seat while standing still goes to Idle.
    animator.SetBool("IsMoving", false);
    animator.SetTrigger("Sit");
    // One second gives the graph time to reach the seat, so that Leave is set while sitting.
    StepFrames(60);
    animator.SetTrigger("Leave");
    StepFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

}  // namespace
