// Stations: hidden until bought, levels that swap their models, the punch of an animated
// unlock, the buying point in world space, and the progress panel.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/stations/ProgressDisplay.h"
#include "game/stations/Unlockable.h"
#include "tests/game/stations/StationFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Checks a single station with three levels, first by unlocking it directly and then through the
// manager's purchases. LoadStation lists the same station three times, so each purchase raises its
// level, not the number of stations. Calling Unlock on the station skips the manager, while
// BuyUnlockable goes through it and so reaches the progress panel. No test here has to pay or
// place the player.
class UnlockableTest : public testing_support::StationFixture {
protected:
    // One station, turned and scaled, whose body grows one model per level.
    void LoadStation() {
        Restaurant restaurant;
        restaurant.unlockables = R"(["Station", "Station", "Station"])";
        // The quarter turn and the scale of 2 make a wrong order of transforms visible in the
        // buying point. With a single upgrade mesh, level 1 shows "Small", level 2 "Big", and
        // level 3 has no model of its own.
        restaurant.stations = R"({"name": "Station", "position": [5, 0, 5], "rotation": [0, 90, 0],
            "scale": [2, 2, 2], "components": [{"type": "Unlockable", "buyingPoint": [0, 0, 1]}],
            "children": [{"name": "Body", "components": [
                {"type": "MeshRenderer", "model": "Small"},
                {"type": "UpgradeableMesh", "upgradeMeshes": ["Big"]}]}]})";
        LoadRestaurant(restaurant);
    }
    Unlockable& Station() { return Get<Unlockable>("Station"); }
    std::string BodyModel() { return Get<engine::MeshRenderer>("Station/Body").ModelName(); }
};

TEST_F(UnlockableTest, StationIsHiddenUntilBoughtAndEachLevelSwapsItsModel) {
    LoadStation();
    EXPECT_FALSE(Object("Station").ActiveSelf());
    EXPECT_EQ(Station().UnlockLevel(), 0);

    Station().Unlock(false);
    EXPECT_TRUE(Object("Station").ActiveSelf());
    EXPECT_EQ(BodyModel(), "Small") << "level 1 is the part's own model";

    Station().Unlock(false);
    EXPECT_EQ(BodyModel(), "Big");

    // Capturing starts just before the third unlock, so the count of 1 belongs to that call alone.
    LogCapture log;
    Station().Unlock(false);
    EXPECT_EQ(Station().UnlockLevel(), 3);
    EXPECT_EQ(BodyModel(), "Big") << "past the last model the current one stays";
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "The unlock level exceeds the available upgrade meshes. Please ensure "
                        "that the unlock level is within the valid range."),
              1);
}

TEST_F(UnlockableTest, AnimatedUnlockPunchesEachPartAndLeavesItAtScaleOne) {
    LoadStation();
    // The scale read here is local to the station, so its own scale of 2 does not enter and rest
    // is exactly 1.
    engine::Transform& body = Object("Station/Body").GetTransform();
    Station().Unlock(true);
    // Six frames, a tenth of a second, land inside the punch. The 30 after them let it finish, and
    // the tween count then shows that nothing is left running.
    StepFrames(6);
    EXPECT_NE(body.LocalScale(), engine::Vector3(1.0f)) << "mid-punch";
    StepFrames(30);
    EXPECT_EQ(body.LocalScale(), engine::Vector3(1.0f));
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

// The local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and added to the station's
// (5, 0, 5), giving (7, 0, 5). The tolerance absorbs rounding in the rotation.
TEST_F(UnlockableTest, BuyingPointIsCarriedIntoWorldSpace) {
    LoadStation();
    const engine::Vector3 point = Station().GetBuyingPoint();
    EXPECT_NEAR(point.x, 7.0f, 1e-4f) << "local +z turned 90 degrees is world +x, scaled by 2";
    EXPECT_NEAR(point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(point.z, 5.0f, 1e-4f);
    EXPECT_NEAR(Object("Buyer").GetTransform().Position().x, 7.0f, 1e-4f)
        << "the pay point stands there while the station is for sale";
}

TEST_F(UnlockableTest, ProgressPanelFollowsPurchasesWithColourFillAndPercentage) {
    LoadStation();
    auto& bar = Get<engine::UiImage>("Canvas/Progress/Bar");
    auto& text = Get<engine::UiText>("Canvas/Progress/Text");
    EXPECT_EQ(text.Text(), "PROGRESS 0%") << "the manager's start reports 0";
    EXPECT_EQ(bar.GetColor(), engine::Color(1, 0, 0, 1));

    // Buys without a payment. One of three purchases is a third, shown with two decimals as 33.33,
    // while the bar keeps the unrounded share.
    Manager().BuyUnlockable();
    EXPECT_EQ(text.Text(), "PROGRESS 33.33%");
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f / 3.0f);

    Manager().BuyUnlockable();
    Manager().BuyUnlockable();
    EXPECT_EQ(text.Text(), "PROGRESS 100%");
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f);
    EXPECT_EQ(bar.GetColor(), engine::Color(0, 1, 0, 1)) << "the gradient's end colour";
    EXPECT_FLOAT_EQ(Get<engine::UiImage>("Canvas/Progress").FillAmount(), 1.0f)
        << "the panel's own background is not the bar";
}

// Percentages keep at most two decimals: 2/3 becomes 66.67, while 0.125 gives 12.5 and not 12.50.
// ProgressText is static, so no restaurant is loaded.
TEST_F(UnlockableTest, ProgressTextDropsTrailingZeros) {
    struct Case {
        float progress;
        const char* text;
    };
    const Case cases[] = {{0.0f, "PROGRESS 0%"},      {0.5f, "PROGRESS 50%"},
                          {0.125f, "PROGRESS 12.5%"}, {2.0f / 3.0f, "PROGRESS 66.67%"},
                          {1.0f, "PROGRESS 100%"},    {0.0001f, "PROGRESS 0.01%"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressDisplay::ProgressText(c.progress), c.text) << c.progress;
    }
}

TEST_F(UnlockableTest, HiddenProgressPanelStopsListening) {
    LoadStation();
    auto& text = Get<engine::UiText>("Canvas/Progress/Text");
    Object("Canvas/Progress").SetActive(false);
    // This purchase brings progress to 1/3, but the hidden panel keeps its old text. The next one,
    // with the panel shown again, goes straight to 2/3, as the share comes from the manager and is
    // not added up by the panel.
    Manager().BuyUnlockable();
    EXPECT_EQ(text.Text(), "PROGRESS 0%");
    Object("Canvas/Progress").SetActive(true);
    Manager().BuyUnlockable();
    EXPECT_EQ(text.Text(), "PROGRESS 66.67%");
}

}  // namespace
