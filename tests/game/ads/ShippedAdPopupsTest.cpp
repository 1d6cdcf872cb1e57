// The advert pop-ups, the reward coin and the reward box as each restaurant ships them: wired
// to the manager, hidden at start, their buttons working by tap over a blocker, the box opening
// its offer when the player walks in. The manager-button's content rules come last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/ads/Admob.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

using game::Admob;
using game::RestaurantManager;

namespace {

constexpr float Never = 100000.0f;  // a countdown that does not run out in a test

// The parameter is the name of a shipped scene, so the same checks hold each restaurant to the
// same object paths and wiring.
class ShippedAdPopupsTest : public testing_support::EngineFixture,
                            public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Set before the scene loads, so the layout that Tap takes its positions from is made for
        // this screen.
        engine::Ui::SetScreenSize(540, 960);
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene(GetParam()));
        // The service lives on the loading scene; a restaurant opened directly has none.
        Admob& pacing = Object("Sun").AddComponent<Admob>();
        // All three countdowns are put out of reach before the first frame runs. A test then
        // brings one of them close to its end and knows that no other pop-up will open in the way.
        pacing.timer = Never;
        pacing.Rewardtimer = Never;
        pacing.rewardbox = Never;
        StepFrames(120);                                  // the cover is lifted
        game::PlayerController::instance()->flag = true;  // the test places the player
    }
    Admob& Pacing() { return *Admob::instance; }
    RestaurantManager& Manager() { return *RestaurantManager::Instance(); }
    bool Shown(const std::string& path) { return Object(path).ActiveInHierarchy(); }
    // Sends a press and a release to the centre of the rectangle as last laid out, so whatever
    // lies on top there receives them, as with a finger. The object therefore has to have been
    // laid out by an earlier frame. The closing frame lets the result of the tap show. A failed
    // assertion leaves this helper only; the test itself goes on.
    void Tap(const std::string& path) {
        const engine::UiRect* rect = Object(path).GetComponent<engine::UiRect>();
        ASSERT_TRUE(rect != nullptr && rect->WasLaidOut()) << path << " is not shown";
        const engine::Vector2 at = rect->LastScreenRect().Center();
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, at});
        StepFrames(1);
    }
};

TEST_P(ShippedAdPopupsTest, EveryPopUpIsWiredAndHiddenAtStart) {
    RestaurantManager& manager = Manager();
    const engine::ObjectRef* hidden[] = {&manager.loadingnumber,      &manager.loadingPopup,
                                         &manager.loadingPopupreward, &manager.rewardLoadingBox,
                                         &manager.Loadingbeforreward, &manager.coinObject,
                                         &manager.Rewardbox};
    for (const engine::ObjectRef* field : hidden) {
        ASSERT_NE(field->Get(), nullptr);
        // Visibility counts the parents too, so a field may be hidden by its own flag or by the
        // panel it sits in.
        EXPECT_FALSE(field->Get()->ActiveInHierarchy()) << field->Get()->Path();
    }
    ASSERT_NE(manager.cnavasmain.Get(), nullptr);
    EXPECT_EQ(manager.cnavasmain->Path(), "Canvas");
    ASSERT_NE(manager.startPos.Get(), nullptr);
    ASSERT_NE(manager.endtPos.Get(), nullptr);
}

// The pop-up opens while five seconds remain, not when the countdown ends, and after its first
// frame the number still reads a whole 5.
TEST_P(ShippedAdPopupsTest, PreAdvertPopUpCountsDownFromFive) {
    Pacing().timer = 5.0f;
    StepFrames(1);
    EXPECT_TRUE(Shown("Canvas/AdvertCountdown"));
    EXPECT_EQ(Object("Canvas/AdvertCountdown/Window/Count").GetComponent<engine::UiText>()->Text(),
              "5");
}

TEST_P(ShippedAdPopupsTest, RewardOfferStaysOpenOnWatchAndClosesOnDeclineOrGrant) {
    Pacing().Rewardtimer = 0.0f;
    StepFrames(1);
    ASSERT_TRUE(Shown("Canvas/RewardOffer"));
    // The tap lands where the map button is, but the offer lies above it and takes the press, so
    // the map must stay closed.
    Tap("Canvas/MapButton");
    EXPECT_FALSE(Shown("Canvas/MapPanel")) << "the offer blocks the buttons behind it";

    Tap("Canvas/RewardOffer/Window/Watch");
    EXPECT_EQ(Pacing().rewardType, "popreward");
    EXPECT_TRUE(Shown("Canvas/RewardOffer")) << "no advert was ready: the player may decline";
    Tap("Canvas/RewardOffer/Window/NoThanks");
    EXPECT_FALSE(Shown("Canvas/RewardOffer"));
    // Declining sets the countdown to 300, and the frame that Tap steps afterwards has already
    // taken 1/60 s off it.
    EXPECT_EQ(Pacing().Rewardtimer, 300.0f - 1.0f / 60.0f);

    // A grant as the mediation service makes it: pay, then release the countdown.
    Pacing().Rewardtimer = 0.0f;
    StepFrames(1);
    const int64_t before = Manager().GetMoney();
    Manager().Coins100();
    Pacing().adIsLoadingReward = false;
    Pacing().Rewardtimer = 300.0f;
    StepFrames(1);
    EXPECT_FALSE(Shown("Canvas/RewardOffer"));
    // The money is already there while the coin is still on its way, so the payment does not wait
    // for the flight to end.
    EXPECT_EQ(Manager().GetMoney(), before + 100);
    EXPECT_TRUE(Shown("Canvas/RewardCoin/Coin")) << "the coin flies to the money panel";
}

// The end of the countdown puts the box in the world and nothing more; the offer waits until the
// player stands in its zone. Watch leaves the offer open when no advert is ready, while declining
// takes away both the offer and the box and releases the loading flag.
TEST_P(ShippedAdPopupsTest, WalkingIntoTheRewardBoxOpensItsOfferWhoseButtonsWork) {
    Pacing().rewardbox = 0.0f;
    StepFrames(1);
    ASSERT_TRUE(Shown("CounterArea/Rewardbox"));
    EXPECT_FALSE(Shown("Canvas/RewardBoxOffer")) << "nothing stands in the box's zone";

    // The player is placed on the box instead of walking there, which SetUp allows for. Two frames
    // give the zone time to notice the arrival and open the offer.
    game::PlayerController::instance()->GetTransform().SetPosition(
        Object("CounterArea/Rewardbox").GetTransform().Position());
    StepFrames(2);
    ASSERT_TRUE(Shown("Canvas/RewardBoxOffer"));
    Tap("Canvas/RewardBoxOffer/Window/Watch");
    EXPECT_EQ(Pacing().rewardType, "rewardbox");
    EXPECT_TRUE(Shown("Canvas/RewardBoxOffer"));
    Tap("Canvas/RewardBoxOffer/Window/NoThanks");
    EXPECT_FALSE(Shown("Canvas/RewardBoxOffer"));
    EXPECT_FALSE(Shown("CounterArea/Rewardbox"));
    EXPECT_FALSE(Pacing().adIsLoadingRewardbox);
}

// Runs the four tests above once per scene, twelve runs in all. A new restaurant gets the same
// checks when its scene name is added here.
INSTANTIATE_TEST_SUITE_P(Restaurants, ShippedAdPopupsTest,
                         ::testing::Values("Restaurant01", "Restaurant02", "Restaurant03"));

class ManagerButtonValidationTest : public testing_support::EngineFixture {};

// Operation names are matched by exact case: "ShowReward" is refused although "Showreward" exists.
// Leaving the field out is an error of its own, even though None is among the names the parser
// knows.
TEST_F(ManagerButtonValidationTest, MissingOrUnknownOperationIsAContentError) {
    struct Case {
        const char* fields;
        const char* expected;  // the one error, after "<file>: Button: "
    };
    const Case cases[] = {
        {"",
         "ManagerButton.operation: not set: name the manager operation a click calls "
         "(Showreward, RewardPopupClose, ShowrewardBox, RewardPopupCloseBox, charbuttion, "
         "backtomain, ShowrewardInbetween)"},
        {R"(, "operation": "ShowReward")",
         "ManagerButton.operation: expected one of None, Showreward, RewardPopupClose, "
         "ShowrewardBox, RewardPopupCloseBox, charbuttion, backtomain, ShowrewardInbetween, got "
         "\"ShowReward\""},
    };
    for (const Case& c : cases) {
        UseContent({"Buttons"});
        // The fields are spliced in straight after the type, so a non-empty case has to begin with
        // a comma, and the empty one still gives valid JSON.
        WriteContent("scenes/Buttons.json",
                     std::string(R"({"objects": [{"name": "Button", "components": [
                         {"type": "UiRect"}, {"type": "UiButton"}, {"type": "ManagerButton")") +
                         c.fields + "}]}]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.fields;
        EXPECT_EQ(content->LastErrors(),
                  std::vector<std::string>{contentDir.Path() +
                                           "/scenes/Buttons.json: Button: " + c.expected});
    }
}

}  // namespace
