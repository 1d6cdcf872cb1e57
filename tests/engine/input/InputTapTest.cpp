// The input tap: what it records between frames, what it leaves to the game, what a replay drops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputTap.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class KindRecorder : public InputRecorder {
public:
    std::vector<InputEvent::Kind> kinds;
    void Record(const InputEvent& event) override { kinds.push_back(event.kind); }
};

class InputTapTest : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        InputTap::SetRecorder(nullptr);
        InputTap::SetReplaying(false);
        InputTap::SetBetweenFrames(false);
        EngineFixture::TearDown();
    }
    static Vector2 Axes() { return {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; }

    KindRecorder recorder;
};

using Kind = InputEvent::Kind;

TEST_F(InputTapTest, RecordsFeedsBetweenFramesInOrderAndNothingTheyCause) {
    InputTap::SetRecorder(&recorder);
    InputTap::SetBetweenFrames(true);
    Input::SetKeyDown(Key::W, true);
    Input::SetScriptedAxes({0.5f, 0.0f});
    Input::PressScriptedButton("Submit", false);
    {
        // A feed causing others, as a touch drags the joystick: only the touch is the run's.
        InputEvent touch = InputEvent::Of(Kind::Pointer);
        const InputTapScope tap(touch);
        ASSERT_TRUE(tap.Admitted());
        Input::SetJoystick({1.0f, 0.0f});
        Input::ClearJoystick();
    }
    Input::ReleaseScriptedButton("Submit");
    Input::ClearScriptedAxes();
    InputTap::SetBetweenFrames(false);

    // Inside a frame every feed is the game's own.
    Input::SetKeyDown(Key::A, true);
    Input::SetJoystick({0.0f, 1.0f});

    EXPECT_EQ(recorder.kinds,
              (std::vector<Kind>{Kind::Key, Kind::ScriptedAxes, Kind::PressButton, Kind::Pointer,
                                 Kind::ReleaseButton, Kind::ClearScriptedAxes}));
}

TEST_F(InputTapTest, AReplayDropsLiveFeedsBetweenFramesAndPassesItsOwn) {
    InputTap::SetReplaying(true);
    InputTap::SetBetweenFrames(true);
    Input::SetScriptedAxes({1.0f, 0.0f});  // live: a player or bot the replay replaces
    InputTap::SetBetweenFrames(false);
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.0f, 0.0f));

    InputTap::SetBetweenFrames(true);
    {
        const InputReplayScope fromReplay;
        Input::SetScriptedAxes({0.0f, 1.0f});
    }
    InputTap::SetBetweenFrames(false);
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.0f, 1.0f));

    // What the game feeds itself inside a frame still passes.
    Input::ClearScriptedAxes();
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.0f, 0.0f));
}

TEST_F(InputTapTest, WithoutRecorderOrReplayEveryFeedPasses) {
    InputTap::SetBetweenFrames(true);
    Input::SetKeyDown(Key::D, true);
    InputTap::SetBetweenFrames(false);
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(1.0f, 0.0f));
}

}  // namespace
