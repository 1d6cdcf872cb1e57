// Input: the axes from each source, button edges across frames, the debug cheat, unknown names.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Feeds Input with joystick, key and scripted calls, steps the fixture's runtime and checks what
// game code would then read. Feeds wait for the next frame, so a test feeds first, steps, then
// reads; blocking is the exception and acts at once. The button tests read through a component
// living in the scene, which notes one short string per frame to be compared with an expected
// sequence. Key and scripted state outlives a frame, so the table tests restart the runtime before
// each case.
class InputTest : public testing_support::EngineFixture {
protected:
    // A fresh runtime, so each case of a table starts with no feeds.
    void RestartRuntime() {
        // Resetting first destroys the old runtime before the new one is built; assigning directly
        // would have both alive at once.
        runtime.reset();
        runtime = std::make_unique<Runtime>();
    }
    Vector2 Axes() { return {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; }
};

// Reads a button twice per frame, in Update and LateUpdate, as game code may.
class ButtonReader : public Behaviour {
public:
    std::string button = "Submit";
    std::vector<std::string> frames;  // per frame: D(own) H(eld) U(p) or "-"
    // Latches: one disagreement in any frame keeps it false to the end of the test.
    bool lateReadAgreed = true;

    void Update() override { frames.push_back(Read()); }
    // Relies on Update having run earlier in the frame, since it compares with the entry pushed
    // there and back() needs a non-empty vector.
    void LateUpdate() override { lateReadAgreed = lateReadAgreed && Read() == frames.back(); }
    // The letters come in the fixed order D, H, U, so a press reads "DH" and a release "U". Down
    // and held are both true in the first frame of a press.
    std::string Read() const {
        std::string state;
        state += Input::GetButtonDown(button) ? "D" : "";
        state += Input::GetButton(button) ? "H" : "";
        state += Input::GetButtonUp(button) ? "U" : "";
        return state.empty() ? "-" : state;
    }
};

TEST_F(InputTest, AxesCombineTheSourcesAndStayWithinTheUnitCircle) {
    // About 0.707: a pair such as (1, 1) has length 1.414, and dividing by that brings it back to
    // the unit circle.
    const float diagonal = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* name;
        // An empty optional means the source is never fed, which differs from feeding zero: a
        // scripted zero still overrides the joystick and the keys.
        std::optional<Vector2> joystick;
        std::vector<Key> keys;
        std::optional<Vector2> scripted;
        Vector2 expected;
    };
    // In "joystick and keys", x takes -1 from A over 0.2 and y keeps 0.9 from the stick. That pair
    // has length 1.345, so the result is about (-0.743, 0.669).
    const Case cases[] = {
        {"nothing", {}, {}, {}, {0.0f, 0.0f}},
        {"joystick", Vector2(0.3f, -0.6f), {}, {}, {0.3f, -0.6f}},
        {"joystick past the rim", Vector2(1.0f, 1.0f), {}, {}, {diagonal, diagonal}},
        {"key D", {}, {Key::D}, {}, {1.0f, 0.0f}},
        {"key S", {}, {Key::S}, {}, {0.0f, -1.0f}},
        {"W and D diagonal", {}, {Key::W, Key::D}, {}, {diagonal, diagonal}},
        {"arrows Left and Down", {}, {Key::Left, Key::Down}, {}, {-diagonal, -diagonal}},
        {"A and D cancel", {}, {Key::A, Key::D}, {}, {0.0f, 0.0f}},
        {"D and Right count once", {}, {Key::D, Key::Right}, {}, {1.0f, 0.0f}},
        // Per axis the larger magnitude wins, then the pair is shortened to length 1.
        {"joystick and keys",
         Vector2(0.2f, 0.9f),
         {Key::A},
         {},
         glm::normalize(Vector2(-1.0f, 0.9f))},
        {"weak joystick under keys", Vector2(0.0f, -0.4f), {Key::W}, {}, {0.0f, 1.0f}},
        {"scripted overrides all",
         Vector2(1.0f, 0.0f),
         {Key::A, Key::S},
         Vector2(0.5f, 0.25f),
         {0.5f, 0.25f}},
        {"scripted zero holds still",
         Vector2(1.0f, 0.0f),
         {Key::W},
         Vector2(0.0f, 0.0f),
         {0.0f, 0.0f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RestartRuntime();
        if (test.joystick) {
            Input::SetJoystick(*test.joystick);
        }
        for (Key key : test.keys) {
            Input::SetKeyDown(key, true);
        }
        if (test.scripted) {
            Input::SetScriptedAxes(*test.scripted);
        }
        StepFrames(1);
        // Compared with a tolerance because the shortened pairs come from a square root and a
        // division.
        EXPECT_NEAR(Axes().x, test.expected.x, 1e-5f);
        EXPECT_NEAR(Axes().y, test.expected.y, 1e-5f);
    }
}

TEST_F(InputTest, FeedsTakeEffectAtTheNextFrameAndClearingRestoresTheOthers) {
    Input::SetJoystick({0.5f, 0.0f});
    EXPECT_EQ(Axes(), Vector2(0.0f, 0.0f)) << "a feed between frames waits for the next frame";
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.5f, 0.0f));

    // The joystick stays fed here, so an exact (0, -1) shows that scripting replaces it instead of
    // being combined with it.
    Input::SetScriptedAxes({0.0f, -1.0f});
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.0f, -1.0f));
    // The joystick is not fed again, so the 0.5 read after this must have been kept while
    // scripting was on.
    Input::ClearScriptedAxes();
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.5f, 0.0f)) << "the joystick is back once scripting stops";

    Input::ClearJoystick();
    StepFrames(1);
    EXPECT_EQ(Axes(), Vector2(0.0f, 0.0f));
}

TEST_F(InputTest, ButtonEdgesLastExactlyOneFrame) {
    struct Case {
        const char* name;
        // Feeds made before each frame; missing entries feed nothing.
        std::vector<std::function<void()>> before;
        // Its length sets how many frames the case runs, so trailing entries check that nothing
        // lingers after the last feed.
        std::vector<std::string> expected;
    };
    auto nothing = [] {};
    // In "second key of a held button", Enter goes down while Space is held and Space goes up
    // while Enter is held. Neither gives an edge: the button goes down with its first key and up
    // with its last.
    const Case cases[] = {
        {"key held three frames",
         {[] { Input::SetKeyDown(Key::Space, true); }, nothing, nothing,
          [] { Input::SetKeyDown(Key::Space, false); }},
         {"DH", "H", "H", "U", "-"}},
        {"tap shorter than a frame",
         {[] {
             // Both feeds land before the same frame, so the key is already up when the frame
             // starts. The press must still show as "DH", with its release put off to the next
             // frame.
             Input::SetKeyDown(Key::Enter, true);
             Input::SetKeyDown(Key::Enter, false);
         }},
         {"DH", "U", "-"}},
        {"second key of a held button",
         {[] { Input::SetKeyDown(Key::Space, true); }, [] { Input::SetKeyDown(Key::Enter, true); },
          [] { Input::SetKeyDown(Key::Space, false); },
          [] { Input::SetKeyDown(Key::Enter, false); }},
         {"DH", "H", "H", "U"}},
        {"scripted press", {[] { Input::PressScriptedButton("Submit"); }}, {"DH", "U", "-"}},
        {"scripted hold",
         {[] { Input::PressScriptedButton("Submit", true); }, nothing,
          [] { Input::ReleaseScriptedButton("Submit"); }},
         {"DH", "H", "U", "-"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RestartRuntime();
        // Created after the restart, so that the reader belongs to the runtime this case steps.
        auto& reader = SceneObject::Create("Reader").AddComponent<ButtonReader>();
        for (size_t frame = 0; frame < test.expected.size(); ++frame) {
            if (frame < test.before.size()) {
                test.before[frame]();
            }
            StepFrames(1);
        }
        EXPECT_EQ(reader.frames, test.expected);
        EXPECT_TRUE(reader.lateReadAgreed) << "a second read in the same frame saw another state";
    }
}

TEST_F(InputTest, DebugMoneyExistsOnlyWithDebugButtonsEnabled) {
    auto& reader = SceneObject::Create("Reader").AddComponent<ButtonReader>();
    reader.button = "DebugMoney";
    {
        // Scoped to the disabled phase, so the empty-log check covers just these three frames.
        LogCapture log;
        Input::SetKeyDown(Key::M, true);
        StepFrames(1);
        Input::PressScriptedButton("DebugMoney");
        StepFrames(1);
        Input::SetKeyDown(Key::M, false);
        StepFrames(1);
        EXPECT_EQ(reader.frames, (std::vector<std::string>{"-", "-", "-"}));
        EXPECT_TRUE(log.Lines().empty()) << "an absent cheat is not a mistake to warn about";
    }

    // Drops the three "-" entries so the next comparison holds the enabled phase alone.
    reader.frames.clear();
    Input::EnableDebugButtons(true);
    Input::SetKeyDown(Key::M, true);
    StepFrames(1);
    Input::SetKeyDown(Key::M, false);
    StepFrames(1);
    Input::PressScriptedButton("DebugMoney");
    // One press without hold fills both frames: "DH" in the first and "U" in the second.
    StepFrames(2);
    EXPECT_EQ(reader.frames, (std::vector<std::string>{"DH", "U", "DH", "U"}));

    // Held across the switch: it does not come back down once disabled.
    Input::SetKeyDown(Key::M, true);
    StepFrames(1);
    Input::EnableDebugButtons(false);
    // M is still down here. Disabling must drop the button without a release edge, so both the
    // held and the up reads are false.
    StepFrames(1);
    EXPECT_FALSE(Input::GetButton("DebugMoney"));
    EXPECT_FALSE(Input::GetButtonUp("DebugMoney"));
}

TEST_F(InputTest, UnknownNamesWarnOncePerNameAndReadNothing) {
    LogCapture log;
    Input::SetKeyDown(Key::Space, true);
    // "Jump" is asked for through two different reads in three frames, and "Fire" through a read
    // and a scripted press. Each still warns once, so repeats are counted by name and not by call
    // or frame.
    for (int frame = 0; frame < 3; ++frame) {
        StepFrames(1);
        EXPECT_EQ(Input::GetAxis("Sideways"), 0.0f);
        EXPECT_FALSE(Input::GetButton("Jump"));
        EXPECT_FALSE(Input::GetButtonDown("Jump"));
        EXPECT_FALSE(Input::GetButtonUp("Fire"));
        Input::PressScriptedButton("Fire");
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Sideways'"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Jump'"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Fire'"), 1);
    // With one warning for each of the three names, a total of three also rules out other
    // messages.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(Input::GetButton("Submit")) << "known buttons are unaffected";
}

TEST_F(InputTest, DefinedButtonsReadTheirKeys) {
    Input::DefineButton("Map", {Key::F1});
    Input::SetKeyDown(Key::F1, true);
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonDown("Map"));
    // F1 is never released. The button goes up because F2, now its one key, is not down.
    Input::DefineButton("Map", {Key::F2});  // redefined: F1 no longer counts
    StepFrames(1);
    EXPECT_TRUE(Input::GetButtonUp("Map"));
}

TEST_F(InputTest, BlockedInputReadsNothingAndHeldKeysReadAgainOnceUnblocked) {
    Input::SetKeyDown(Key::W, true);
    Input::SetKeyDown(Key::Space, true);
    StepFrames(1);
    ASSERT_EQ(Input::GetAxis("Vertical"), 1.0f);
    Input::SetBlocked(true);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f) << "from the call on, not the next frame";
    StepFrames(1);
    // A scripted feed overrides the other sources, but not the block: the horizontal axis still
    // reads 0.
    Input::SetScriptedAxes(Vector2(0.5f, 0.0f));
    StepFrames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Submit"));
    EXPECT_FALSE(Input::GetButtonDown("Submit"));
    // Cleared before unblocking, since the scripted (0.5, 0) would otherwise override W and the
    // vertical axis would read 0.
    Input::ClearScriptedAxes();
    Input::SetBlocked(false);
    StepFrames(1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f) << "the key was held all along";
    EXPECT_TRUE(Input::GetButton("Submit"));
}

}  // namespace
