// The restaurant manager's advert pacing: the three countdowns and their pop-ups, the holds of
// the character screen, the reward box and its 60-s routine, the coin flight, debug money.
// There is no mediation service here, so no advert is ever ready.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/ads/Admob.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "tests/support/EngineFixture.h"

using game::Admob;
using game::RestaurantManager;

namespace {

// Seconds of one test frame: a power of two, so countdowns land on 5.0 and 0.0 exactly.
constexpr float Frame = 0.25f;
constexpr float Never = 100000.0f;  // a countdown that does not run out in a test

// Opens a restaurant whose advert service holds three countdowns, sets them to chosen values and
// steps frames of 0.25 s to see what the manager does as they run out. The countdowns and hold
// flags live on the service, while the pop-ups and the reward box are scene objects shown or
// hidden by the manager. Tests therefore compare both sides. A countdown that a test does not need
// is set to Never so that it stays out of the way.
class RestaurantManagerAdsTest : public testing_support::EngineFixture {
protected:
    // Only writes the content; a test loads it through Open. The position in the list is the
    // scene's index: Loading 0, Restaurant01 1, Restaurant02 2.
    void SetUp() override {
        EngineFixture::SetUp();
        UseContent({"Loading", "Restaurant01", "Restaurant02"});
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        // Restaurant02 is the same restaurant without the service, which the first one kept.
        const std::string service = R"({"name": "Ads", "components": [{"type": "Admob"}]},)";
        // Restaurant is a fragment that starts inside the object list and closes it, so the
        // opening part must be put in front, with or without the service.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [)" + service + Restaurant);
        WriteContent("scenes/Restaurant02.json", std::string(R"({"objects": [)") + Restaurant);
    }
    static constexpr const char* Restaurant = R"(
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "moneyDisplay": "Canvas/Money",
                "loadingnumber": "Canvas/Number", "loadingPopup": "Canvas/Loading",
                "loadingPopupreward": "Canvas/Offer", "rewardLoadingBox": "Canvas/BoxOffer",
                "Loadingbeforreward": "Canvas/BeforeOffer", "canvaschar": "Canvas/Characters",
                "cnavasmain": "Canvas/Main", "coinObject": "Canvas/Flight/Coin",
                "startPos": "Canvas/Flight/Start", "endtPos": "Canvas/Flight/End",
                "Rewardbox": "Rewardbox"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Money", "components": [{"type": "UiRect"}, {"type": "UiText"}]},
                {"name": "Number", "active": false, "children": [
                    {"name": "Count", "components": [{"type": "UiRect"}, {"type": "UiText"},
                        {"type": "counting", "countDownTimer": 3,
                         "countdowndisplay": "Canvas/Number/Count"}]}]},
                {"name": "Loading", "active": false},
                {"name": "Offer", "active": false},
                {"name": "BoxOffer", "active": false},
                {"name": "BeforeOffer", "active": false},
                {"name": "Characters", "active": false},
                {"name": "Main"},
                {"name": "Flight", "components": [{"type": "UiRect"}], "children": [
                    {"name": "Coin", "active": false, "components": [
                        {"type": "UiRect", "anchoredPosition": [0, 900, 0]}]},
                    {"name": "Start", "components": [
                        {"type": "UiRect", "anchoredPosition": [0, 900, 0]}]},
                    {"name": "End", "components": [
                        {"type": "UiRect", "anchoredPosition": [-150, 100, 0]}]}]}]},
            {"name": "Rewardbox", "active": false, "position": [5, 0, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]},
                {"type": "rewardbox"}]},
            {"name": "Walker", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
            {"name": "LaterManager", "active": false, "components": [
                {"type": "RestaurantManager", "Rewardbox": "Rewardbox"}]}
        ]})";

    // Loads the restaurant with the three countdowns at these values; nothing has ticked yet.
    void Open(float timer, float rewardTimer, float boxTimer) {
        // The values are written after the load because the load creates the service, and before
        // any step so that the first frame counts down from exactly these numbers.
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        Pacing().timer = timer;
        Pacing().Rewardtimer = rewardTimer;
        Pacing().rewardbox = boxTimer;
    }
    void Step(int frames = 1) { StepFrames(frames, Frame); }
    // The cast drops any remainder, so seconds should be multiples of 0.25: 19.5 s gives 78
    // frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / Frame)); }

    // Needs a live service; with none, this would dereference null.
    Admob& Pacing() { return *Admob::instance; }
    RestaurantManager& Manager() { return *RestaurantManager::Instance(); }
    // Looks at the object's own switch only and ignores whether its parents are active.
    bool Shown(const std::string& path) { return Object(path).ActiveSelf(); }
    float CoinY() {
        return Object("Canvas/Flight/Coin").GetComponent<engine::UiRect>()->AnchoredPosition().y;
    }
};

TEST_F(RestaurantManagerAdsTest, CountdownsAlreadyDueFireOnTheFirstFrame) {
    struct Case {
        float timer, rewardTimer, boxTimer;
        const char* shown;  // the pop-up that fired, or "" for the interstitial
    };
    // Two countdowns start at exactly zero and one below it, so being due has to mean zero or
    // less, not a crossing of zero during the frame.
    const Case cases[] = {
        {0.0f, Never, Never, ""},
        {Never, -3.0f, Never, "Canvas/Offer"},
        {Never, Never, 0.0f, "Rewardbox"},
    };
    for (const Case& c : cases) {
        Open(c.timer, c.rewardTimer, c.boxTimer);
        Step();
        if (std::string(c.shown).empty()) {
            // Exactly 60 also shows that the new countdown is not reduced in the frame that sets
            // it.
            EXPECT_EQ(Pacing().timer, 60.0f) << "the interstitial was asked for and reset";
            EXPECT_FALSE(Shown("Canvas/Number"));
        } else {
            EXPECT_TRUE(Shown(c.shown)) << c.shown;
        }
    }
}

TEST_F(RestaurantManagerAdsTest, PreAdvertPopUpShowsAtFiveAndTheAdvertIsAskedForAtZero) {
    Open(5.5f, Never, Never);
    Step();
    EXPECT_EQ(Pacing().timer, 5.25f);
    EXPECT_FALSE(Shown("Canvas/Number"));
    Step();
    // 5.5 goes to 5.25 and then to 5.0. The pop-up is hidden at the first and shown at the second,
    // so the limit of five seconds is inclusive.
    EXPECT_EQ(Pacing().timer, 5.0f);
    EXPECT_TRUE(Shown("Canvas/Number"));

    // Skips the wait: one frame takes 0.25 to exactly 0.0.
    Pacing().timer = Frame;
    Step();
    EXPECT_EQ(Pacing().timer, 60.0f) << "0.0 exactly asks for the interstitial";
    EXPECT_FALSE(Shown("Canvas/Number"));
}

TEST_F(RestaurantManagerAdsTest, PreOfferPopUpShowsAtTwoAndTheOfferAtZeroHoldingItsCountdown) {
    Open(Never, 2.25f, Never);
    // One frame takes 2.25 to 2.0, which is enough to show the pop-up that precedes the offer.
    Step();
    EXPECT_TRUE(Shown("Canvas/BeforeOffer"));
    EXPECT_FALSE(Shown("Canvas/Offer"));
    // Eight frames bring 2.0 down to 0.0 and the ninth leaves it there, so the hold is already in
    // force.
    Step(9);
    EXPECT_EQ(Pacing().Rewardtimer, 0.0f);
    EXPECT_FALSE(Shown("Canvas/BeforeOffer"));
    EXPECT_TRUE(Shown("Canvas/Offer"));
    EXPECT_TRUE(Pacing().adIsLoadingReward);
    Step(20);
    EXPECT_EQ(Pacing().Rewardtimer, 0.0f) << "held while the offer is up";

    // Closing the offer both restarts the countdown at 300 and lifts the hold. Without the second
    // part the next frame could not bring it to 299.75.
    Manager().RewardPopupClose();
    EXPECT_FALSE(Shown("Canvas/Offer"));
    EXPECT_EQ(Pacing().Rewardtimer, 300.0f);
    EXPECT_FALSE(Pacing().adIsLoadingReward);
    Step();
    EXPECT_EQ(Pacing().Rewardtimer, 299.75f);
}

// Nothing was shown, so no hidden event will ever release the countdown.
TEST_F(RestaurantManagerAdsTest, InterstitialThatFindsNoAdvertKeepsTheCountdownRunning) {
    Open(Frame, Never, Never);
    Step();
    EXPECT_EQ(Pacing().timer, 60.0f);
    EXPECT_FALSE(Pacing().adIsLoading);
    // 56 s take the countdown from 60 to 4, below the limit of five, so the next pop-up must be
    // up. A hold left on by the failed request would have kept it at 60.
    StepSeconds(56.0f);
    EXPECT_EQ(Pacing().timer, 4.0f);
    EXPECT_TRUE(Shown("Canvas/Number")) << "the next pre-advert pop-up comes";
}

TEST_F(RestaurantManagerAdsTest, CharacterScreenHoldsTwoCountdownsButNotTheBox) {
    Open(30.0f, 40.0f, 2.0f);
    // The screen opens before the first frame, so the two held countdowns must still have their
    // starting values afterwards.
    Manager().charbuttion();
    EXPECT_TRUE(Shown("Canvas/Characters"));
    EXPECT_FALSE(Shown("Canvas/Main"));
    // 20 frames pass while the box needs only 8 to use up its 2 s.
    StepSeconds(5.0f);
    EXPECT_EQ(Pacing().timer, 30.0f);
    EXPECT_EQ(Pacing().Rewardtimer, 40.0f);
    EXPECT_TRUE(Shown("Rewardbox")) << "the box comes out behind the screen";

    Manager().backtomain();
    EXPECT_FALSE(Shown("Canvas/Characters"));
    EXPECT_TRUE(Shown("Canvas/Main"));
    Step();
    // Counting goes on from the held value: 30 less one frame.
    EXPECT_EQ(Pacing().timer, 29.75f);
    EXPECT_EQ(Pacing().Rewardtimer, 39.75f);
}

TEST_F(RestaurantManagerAdsTest, RewardOfferHidesTheBoxWhileItsRoutineRunsOn) {
    // The box comes out on the first frame, which also takes the offer's countdown from 10 to
    // 9.75.
    Open(Never, 10.0f, Frame);
    Step();
    EXPECT_TRUE(Shown("Rewardbox"));
    EXPECT_TRUE(Manager().RewardboxOut());
    // The offer is due after 39 of these 40 frames. It hides the box, but the box's routine is
    // only about 10 s into its 60.
    StepSeconds(10.0f);
    EXPECT_TRUE(Shown("Canvas/Offer"));
    EXPECT_FALSE(Shown("Rewardbox"));
    EXPECT_TRUE(Pacing().adIsLoadingRewardbox);
    EXPECT_TRUE(Manager().RewardboxOut());

    // This makes 61.25 s since the start, about one second past the end of the routine. The box
    // countdown has been set to 260 and has lost only that second, hence the bounds of 258 and
    // 260.
    StepSeconds(51.0f);
    EXPECT_FALSE(Manager().RewardboxOut());
    EXPECT_FALSE(Pacing().adIsLoadingRewardbox);
    EXPECT_GT(Pacing().rewardbox, 258.0f) << "260 s counted from the routine's end";
    EXPECT_LE(Pacing().rewardbox, 260.0f);
}

TEST_F(RestaurantManagerAdsTest, ClosingTheBoxEarlyRestartsItsCountdownTwice) {
    Open(Never, Never, Frame);
    Step();
    // Puts the walker on top of the box, so their colliders overlap when the next frame runs.
    Object("Walker").GetTransform().SetPosition({5, 0, 0});
    Step();
    EXPECT_TRUE(Shown("Canvas/BoxOffer")) << "walking into the box opens its offer";

    StepSeconds(10.0f);
    // Closing hides the offer and the box and restarts the countdown, but the 60 s routine begun
    // with the box keeps running.
    Manager().RewardPopupCloseBox();
    EXPECT_FALSE(Shown("Canvas/BoxOffer"));
    EXPECT_FALSE(Shown("Rewardbox"));
    EXPECT_FALSE(Pacing().adIsLoadingRewardbox);
    EXPECT_EQ(Pacing().rewardbox, 260.0f);

    StepSeconds(49.0f);
    // 260 less 49. About 59.5 s have passed since the start, so the routine has not ended yet.
    EXPECT_EQ(Pacing().rewardbox, 211.0f);
    StepSeconds(2.0f);  // the 60-s routine fires in here
    // Without the second reset the countdown would stand at 209 after these two seconds.
    EXPECT_GT(Pacing().rewardbox, 258.0f) << "the routine set 260 once more";
    EXPECT_FALSE(Shown("Rewardbox"));
}

// The box's routine ended with the scene that ran it; its flag must not hold the box for good.
TEST_F(RestaurantManagerAdsTest, LeavingWithTheBoxOutLetsTheNextRestaurantShowItAgain) {
    Open(Never, Never, Frame);
    // Keeps the service, with its raised flag, alive across the scene change. Restaurant02 brings
    // none of its own.
    engine::DontDestroyOnLoad(Object("Ads"));
    Step();
    ASSERT_TRUE(Pacing().adIsLoadingRewardbox);

    ASSERT_TRUE(runtime->LoadSceneNow(2));
    Step();
    EXPECT_FALSE(Pacing().adIsLoadingRewardbox);
    // The new manager sets 260 as it starts, and the same step already takes one frame off:
    // 259.75.
    EXPECT_EQ(Pacing().rewardbox, 260.0f - Frame);
    // Brings the box's next showing forward to prove that it is no longer held.
    Pacing().rewardbox = Frame;
    Step();
    EXPECT_TRUE(Shown("Rewardbox"));
    EXPECT_TRUE(Manager().RewardboxOut());
}

TEST_F(RestaurantManagerAdsTest, BoxStillOutOnAnotherManagerKeepsItsFlagOnStart) {
    Open(Never, Never, Frame);
    Step();
    // Both managers refer to the same box object. Here it is still out and its routine still runs,
    // so the newcomer must leave the flag alone, unlike in the test before.
    Object("LaterManager").SetActive(true);  // a second manager starts while the box is out
    Step();
    EXPECT_TRUE(Pacing().adIsLoadingRewardbox);
}

TEST_F(RestaurantManagerAdsTest, DebugMoneyAddsTenThousandAndSavesOnlyWithDebugButtons) {
    // The case without debug buttons comes first, so no save made by the other case can exist when
    // it checks that nothing was written.
    for (const bool debug : {false, true}) {
        Open(Never, Never, Never);
        Step();
        engine::Input::EnableDebugButtons(debug);
        const int64_t before = Manager().GetMoney();
        engine::Input::PressScriptedButton("DebugMoney");
        Step(2);
        const int64_t expected = before + (debug ? 10000 : 0);
        EXPECT_EQ(Manager().GetMoney(), expected) << "debug " << debug;
        const auto saved = game::SaveSystem::LoadData<game::RestaurantData>("Restaurant01");
        EXPECT_EQ(saved.has_value(), debug);
        if (saved) {
            EXPECT_EQ(saved->Money, expected);
        }
    }
}

TEST_F(RestaurantManagerAdsTest,
       CoinRewardPaysAtOnceWhileSevenFlightsPlayForAboutTwentyOneSeconds) {
    Open(Never, Never, Never);
    Step();
    engine::LogCapture log;
    const int64_t before = Manager().GetMoney();
    Manager().Coins100();
    // The money is there before any frame has run, so the payment does not depend on the flights
    // finishing.
    EXPECT_EQ(Manager().GetMoney(), before + 100);
    EXPECT_EQ(game::SaveSystem::LoadData<game::RestaurantData>("Restaurant01")->Money,
              before + 100);
    EXPECT_TRUE(Shown("Canvas/Flight/Coin"));
    Step(4);
    // One second into the first flight the coin is between its start at y 900 and its end at y
    // 100.
    EXPECT_LT(CoinY(), 900.0f) << "on its way to the money panel";
    EXPECT_GT(CoinY(), 100.0f);

    // 20.5 s have now passed and six flights are over. The seventh is still in the air, so the
    // coin stays visible.
    StepSeconds(19.5f);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "for"), 6);
    EXPECT_TRUE(Shown("Canvas/Flight/Coin"));
    // At 22 s the last flight is over as well, which hides the coin and puts it back.
    StepSeconds(1.5f);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "INside1"), 7);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "for"), 7);
    EXPECT_FALSE(Shown("Canvas/Flight/Coin"));
    EXPECT_EQ(CoinY(), 900.0f) << "back at its start";
    // Seven flights have played but the reward was added once.
    EXPECT_EQ(Manager().GetMoney(), before + 100);
}

TEST_F(RestaurantManagerAdsTest, CountdownLabelCountsOnceFromItsFirstShowing) {
    Open(Never, Never, Never);
    Step();
    engine::UiText& label = *Object("Canvas/Number/Count").GetComponent<engine::UiText>();
    // Shows a pop-up that does not contain the label, so the count must still begin at 3 when the
    // label's own parent is switched on below.
    Manager().ShowLoadingPopupReward();  // another pop-up: the label has not started
    Object("Canvas/Number").SetActive(true);
    Step();
    EXPECT_EQ(label.Text(), "3");
    StepSeconds(1.0f);
    EXPECT_EQ(label.Text(), "2");
    StepSeconds(3.0f);
    // Three more seconds would be enough to go below 1, so the label has to stop there by itself.
    EXPECT_EQ(label.Text(), "1") << "it stops on the last value shown";
    // Hides the label for a frame and shows it again; the two seconds that follow would reveal a
    // new count from 3.
    Object("Canvas/Number").SetActive(false);
    Step();
    Object("Canvas/Number").SetActive(true);
    StepSeconds(2.0f);
    EXPECT_EQ(label.Text(), "1") << "showing it again does not restart it";
}

TEST_F(RestaurantManagerAdsTest, WithoutThePrimaryServiceNothingIsPaced) {
    Open(Never, Never, Never);  // the service is gone only at the end of the frame
    engine::Destroy(Object("Ads"));
    // 400 s are longer than the 60, 300 and 260 s that the countdowns restart with, so pacing that
    // went on without the service would have shown something by now.
    StepSeconds(400.0f);
    EXPECT_EQ(Admob::instance, nullptr);
    for (const char* popup : {"Canvas/Number", "Canvas/Offer", "Canvas/BeforeOffer", "Rewardbox"}) {
        EXPECT_FALSE(Shown(popup)) << popup;
    }
    // Both calls belong to flows that use the service, so they have to cope with a null instance.
    Manager().Showreward();  // no reward type to set, nothing to ask
    Manager().RewardPopupCloseBox();
    EXPECT_FALSE(Shown("Canvas/BoxOffer"));
}

}  // namespace
