// The screen fader, and leaving a restaurant through it: black first, then the save, then the
// load, with touches blocked the whole time the screen is black.
#include <gtest/gtest.h>

#include <optional>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/menu/ScreenFader.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Reads what the restaurant left on disk at the moment the next scene is built.
class SaveProbe : public engine::Behaviour {
public:
    // Static, so the test can still read it after the probe and its scene are gone. It stays empty
    // if no probe woke up or if the probe found no save, so a value proves both that Restaurant02
    // was built and that a save was there.
    static inline std::optional<int64_t> moneyOnArrival;
    void Awake() override {
        const std::optional<RestaurantData> left =
            SaveSystem::LoadData<RestaurantData>("Restaurant01");
        moneyOnArrival = left ? std::optional<int64_t>(left->Money) : std::nullopt;
    }
};
STACKSERVE_REGISTER_COMPONENT(SaveProbe);

constexpr const char* FaderTemplate = R"({"components": [{"type": "Canvas", "sortOrder": 100}],
    "children": [{"name": "Cover", "components": [
        {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
        {"type": "UiImage", "color": [0, 0, 0, 0]},
        {"type": "ScreenFader", "fadeTime": 0.5}]}]})";

class ScreenFaderTest : public testing_support::EngineFixture {
protected:
    // Restaurant01: a manager using the fader, and a full-screen button under the cover.
    void LoadRestaurant() {
        // The static outlives a test, so a value left by an earlier one would pass for a fresh
        // save.
        SaveProbe::moneyOnArrival.reset();
        // The order gives the scene indexes: Loading is 0, Restaurant01 is 1, Restaurant02 is 2.
        // LoadSceneNow(1) below and LoadRestaurant(2) in the last test depend on it.
        UseContent({"Loading", "Restaurant01", "Restaurant02"});
        WriteContent("templates/ScreenFader.json", FaderTemplate);
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        // The probe is the only object here. There is no manager in this scene, so Manager() must
        // not be used after arriving.
        WriteContent("scenes/Restaurant02.json",
                     R"({"objects": [{"name": "Probe", "components": [{"type": "SaveProbe"}]}]})");
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "screenFader": "ScreenFader/Cover"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Button", "components": [
                    {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
                    {"type": "UiImage"}, {"type": "UiButton"}]}]},
            {"name": "ScreenFader", "template": "ScreenFader"}
        ]})");
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        StepFrames(1);
    }
    RestaurantManager& Manager() { return *RestaurantManager::Instance(); }
    ScreenFader& Fader() { return *Object("ScreenFader/Cover").GetComponent<ScreenFader>(); }
    float CoverAlpha() {
        return Object("ScreenFader/Cover").GetComponent<engine::UiImage>()->Alpha();
    }
    // What a touch in the middle of the screen lands on.
    engine::SceneObject* Touched() {
        // Button and cover both span the whole screen, so the middle lies inside both, and the
        // result shows whether the cover takes the touch or lets it through.
        return engine::Ui::FindTargetAt(engine::Ui::ScreenSize() * 0.5f);
    }
};

TEST_F(ScreenFaderTest, ARestaurantOpensBlackAndFadesInWithTouchesWorkingFromItsFirstFrame) {
    LoadRestaurant();
    // One frame of a 30-frame fade has run, so the cover has lost only a small part of its black.
    EXPECT_GT(CoverAlpha(), 0.9f) << "the first frame is still black";
    EXPECT_EQ(Touched(), &Object("Canvas/Button")) << "touches reach the game at once";
    StepFrames(31);
    EXPECT_EQ(CoverAlpha(), 0.0f);
}

TEST_F(ScreenFaderTest, FadeInBlocksTouchesAtOnceAndRunsItsActionOnlyWhenBlack) {
    LoadRestaurant();
    StepFrames(31);
    std::optional<float> alphaWhenDone;
    // The alpha is read inside the action, so the test sees the cover as it was at that moment and
    // not as it is after later frames.
    Fader().FadeIn([this, &alphaWhenDone] { alphaWhenDone = CoverAlpha(); });
    // No frame has been stepped since FadeIn, so the block has to come from the call itself.
    EXPECT_EQ(Touched(), &Object("ScreenFader/Cover")) << "blocked from the call on";
    StepFrames(15);
    EXPECT_FALSE(alphaWhenDone.has_value());
    EXPECT_EQ(Touched(), &Object("ScreenFader/Cover"));
    // 15 + 16 = 31 frames, one more than the fade needs.
    StepFrames(16);
    ASSERT_TRUE(alphaWhenDone.has_value());
    // An exact compare: the fade has to end on 1 itself, not merely close to it, before the action
    // runs.
    EXPECT_EQ(*alphaWhenDone, 1.0f);
    StepFrames(60);
    EXPECT_EQ(CoverAlpha(), 1.0f) << "without a FadeOut the cover stays";
    EXPECT_EQ(Touched(), &Object("ScreenFader/Cover"));
}

TEST_F(ScreenFaderTest, TheKeyboardSteersNothingWhileCoveredAndSteersAgainOnceUncovered) {
    LoadRestaurant();
    StepFrames(31);
    engine::Input::SetKeyDown(engine::Key::W, true);
    StepFrames(1);
    ASSERT_EQ(engine::Input::GetAxis("Vertical"), 1.0f);
    Fader().FadeIn();
    // Twice the length of the fade, with W held throughout, so the axis is read under a fully
    // black cover.
    StepFrames(60);
    EXPECT_EQ(engine::Input::GetAxis("Vertical"), 0.0f) << "a held key steers nothing behind it";
    Fader().FadeOut();
    // Only one frame into the fade-out: steering returns when uncovering starts, not when the
    // cover is clear.
    StepFrames(1);
    EXPECT_EQ(engine::Input::GetAxis("Vertical"), 1.0f);
    Fader().FadeIn();
    // Destroyed in the middle of blocking, with no FadeOut to end it, so the release has to come
    // from the cover's own removal.
    engine::Destroy(Fader().Owner());
    StepFrames(1);
    EXPECT_EQ(engine::Input::GetAxis("Vertical"), 1.0f) << "a cover that goes lets go";
    // Input is reached through static calls, so the test leaves no key held behind it.
    engine::Input::SetKeyDown(engine::Key::W, false);
}

TEST_F(ScreenFaderTest, LeavingSavesOnceBlackAndBeforeTheNextRestaurantIsBuilt) {
    LoadRestaurant();
    StepFrames(31);
    Manager().AdjustMoney(5);
    Manager().LoadRestaurant(2);
    Manager().LoadRestaurant(2);  // a second tap while leaving changes nothing
    StepFrames(15);
    EXPECT_EQ(runtime->ActiveScene().Name(), "Restaurant01") << "still fading";
    EXPECT_EQ(Touched(), &Object("ScreenFader/Cover")) << "no touch reaches the game";
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant01").has_value())
        << "nothing is saved before the screen is black";
    Manager().AdjustMoney(3);  // earned during the fade, and still saved

    // About 15 frames of fade remain. The rest of the 60 leaves room for the save and the load.
    ASSERT_TRUE(StepUntil([&] { return runtime->ActiveScene().Name() == "Restaurant02"; }, 60));
    ASSERT_TRUE(SaveProbe::moneyOnArrival.has_value()) << "saved before the load";
    // A start of 1000 plus 5 before leaving and 3 during the fade. A save made at the moment of
    // the call would hold 1005.
    EXPECT_EQ(*SaveProbe::moneyOnArrival, 1008);
}

}  // namespace
