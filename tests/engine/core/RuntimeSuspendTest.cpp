// A suspended runtime (an advert covers the game): which steps of the frame still run, the
// clock standing still, and the game going on where it stopped once resumed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The frame time StepFrames is expected to advance by; the frame counts in the tests below rest on
// it.
constexpr float Frame = 1.0f / 60.0f;

class Ticker : public Behaviour {
public:
    int starts = 0;
    int updates = 0;
    int lateUpdates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

class RuntimeSuspendTest : public testing_support::EngineFixture {
protected:
    std::vector<std::string> journal;

    void MarkEveryPhase() {
        const std::pair<FramePhase, const char*> marks[] = {
            {FramePhase::PlatformEvents, "events"}, {FramePhase::Physics, "physics"},
            {FramePhase::Navigation, "navigation"}, {FramePhase::Tweens, "tweens"},
            {FramePhase::Animation, "animation"},   {FramePhase::CameraRig, "camera rig"},
            {FramePhase::AdEvents, "ads"},          {FramePhase::Draw, "draw"}};
        // A phase added to the engine without a mark here stops the build instead of going
        // unrecorded.
        static_assert(std::size(marks) == FramePhaseCount, "a mark for every phase");
        for (const auto& [phase, mark] : marks) {
            // The handler copies the `mark` pointer, which stays good after the local table is
            // gone because it points at a string literal.
            runtime->AddPhaseHandler(phase, [this, mark] { journal.emplace_back(mark); });
        }
    }
};

TEST_F(RuntimeSuspendTest, SuspendedFrameRunsOnlyEventsAdStepAndDrawingWithTheClockStill) {
    MarkEveryPhase();
    SceneObject& object = SceneObject::Create("ticker");
    Ticker& ticker = object.AddComponent<Ticker>();
    bool routineDone = false;
    // The wait of 1 s needs 60 running frames: 30 before the suspension and 30 after it.
    ticker.StartRoutine([](bool* done) -> Routine {
        co_await WaitForSeconds(1.0f);
        *done = true;
    }(&routineDone));
    bool delayedDone = false;
    // Due after 45 running frames, so 15 are left at the suspension. That is why it is checked
    // after 14 and again after one more.
    ticker.Invoke("later", 0.75f, [&] { delayedDone = true; });
    // With linear easing the height equals the elapsed share of the second, about 0.5 after 30
    // frames. The tolerance of 0.02 is a little more than one frame's movement of 1/60.
    Tweens::Move(object, Vector3(0.0f, 1.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
    StepFrames(30);  // half a second of game time
    const int updates = ticker.updates;
    const int lateUpdates = ticker.lateUpdates;
    const float height = object.GetTransform().Position().y;
    const double now = Time::Now();
    const double unscaledNow = Time::UnscaledNow();
    EXPECT_NEAR(height, 0.5f, 0.02f);

    runtime->SetSuspended(true);
    // Created after the suspension, so its Start is still owed when the game resumes.
    Ticker& lateStarter = SceneObject::Create("late starter").AddComponent<Ticker>();
    journal.clear();
    // Long enough for the routine, the delayed call and the tween all to finish if game time were
    // still running.
    StepFrames(120);  // two seconds behind an advert

    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 3),
              (std::vector<std::string>{"events", "ads", "draw"}));
    // The order is compared for the first frame alone; the total of three marks a frame shows that
    // no other phase slipped into the later ones.
    EXPECT_EQ(journal.size(), 3u * 120u);
    EXPECT_EQ(ticker.updates, updates);
    EXPECT_EQ(ticker.lateUpdates, lateUpdates);
    EXPECT_FALSE(routineDone);
    EXPECT_FALSE(delayedDone);
    EXPECT_EQ(object.GetTransform().Position().y, height) << "the tween stands still";
    EXPECT_EQ(Time::Now(), now);
    EXPECT_EQ(Time::UnscaledNow(), unscaledNow);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), Frame) << "the ad step still sees frame time";
    EXPECT_EQ(lateStarter.starts, 0) << "no start pass while suspended";

    runtime->SetSuspended(false);
    StepFrames(14);
    EXPECT_FALSE(delayedDone) << "game time went on from where it stopped, not by the wall";
    StepFrames(1);
    EXPECT_TRUE(delayedDone);
    EXPECT_FALSE(routineDone);
    EXPECT_EQ(lateStarter.starts, 1);
    // Completes the 60 running frames, 30 + 14 + 1 + 15, at which both the routine and the tween
    // end.
    StepFrames(15);
    EXPECT_TRUE(routineDone);
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, 1.0f);
    EXPECT_EQ(ticker.updates, updates + 30);
}

TEST_F(RuntimeSuspendTest, SceneLoadAskedForBeforeTheAdvertWaitsUntilResumed) {
    UseContent({"Main", "Other"});
    WriteContent("scenes/Main.json", R"({"objects": []})");
    WriteContent("scenes/Other.json", R"({"objects": [{"name": "marker"}]})");
    // Scenes are numbered by their place in the content list, so 0 is Main and 1 is Other.
    // LoadSceneNow loads at once, while LoadScene below only leaves a request for a frame to carry
    // out.
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    runtime->LoadScene(1);
    runtime->SetSuspended(true);
    // Several suspended frames, each of which would be a chance for the pending load to go
    // through.
    StepFrames(3);
    EXPECT_EQ(runtime->ActiveScene().Name(), "Main");
    runtime->SetSuspended(false);
    StepFrames(1);
    EXPECT_EQ(runtime->ActiveScene().Name(), "Other");
}

}  // namespace
