// The primary ad service and its front: RemoveAds, the banner, interstitial 1, the start-up
// interstitial on the loading scene, and the rewarded path with its time-out.
#include <gtest/gtest.h>

#include "engine/platform/SettingsStore.h"
#include "game/menu/MainMenuManager.h"
#include "game/ui/selection_char.h"
#include "tests/game/ads/AdsFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Drives the primary ad service through a scripted SDK: a test asks for an advert, answers the
// load or leaves it hanging, opens and closes the advert, and steps frames so that the effects can
// be read from the flags, countdowns, pop-ups, settings, money and log. Flags and countdowns are
// often set to a wrong value just before the event under test, so that the expected value can come
// from that event alone. The rewarded tests build on the same class but start in the restaurant
// with a reward type already chosen.
class AdmobTest : public testing_support::AdsFixture {
protected:
    // Steps whole seconds of game time (60 frames each).
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Runs the project's own loading scene rather than the fixture's small one. With filled false
    // the load is neither filled nor failed, which is the harder case: no callback arrives to move
    // the loading on, so the scene's own timing has to. In both cases the show request is expected
    // to be raised.
    void RunLoadingScene(bool filled) {
        LoadShippedScene("Loading");
        StepFrames(1);
        ASSERT_EQ(sdk->interstitialLoads.size(), 1u);
        EXPECT_EQ(sdk->interstitialLoads[0], engine::ads::GetAdConfig().interstitialUnitIdSplash);
        testing_support::ScriptedInterstitialAd* splash =
            filled ? sdk->FillInterstitial() : nullptr;  // unfilled: the load never answers
        LogCapture log;
        StepSeconds(12.1f);
        if (splash) {
            EXPECT_EQ(splash->state.shows, 1);
        }
        EXPECT_EQ(log.Count(LogLevel::Info, "Showing interstitial ad1."), filled ? 1 : 0);
        EXPECT_TRUE(ShowRequested());
        EXPECT_TRUE(StepUntil([&] { return runtime->ActiveScene().BuildIndex() != 0; }, 120))
            << "the restaurant opens within two seconds of the advert's moment";
        EXPECT_NE(Admob::instance, nullptr) << "the services came along";
    }
};

TEST_F(AdmobTest, RemoveAdsTurnsTheBannerAndInterstitialOneOff) {
    // Both settings go through the same steps, so the run with 0 proves that the calls do work
    // when the setting does not stop them.
    for (int removeAds : {0, 1}) {
        SCOPED_TRACE(removeAds);
        // Set before the restaurant starts: its start asks for the banner.
        engine::SettingsStore::Shared().SetInt("RemoveAds", removeAds);
        StartInRestaurant();
        ADs_Handler& handler = *ADs_Handler::instance;
        handler.RequestInterstitialAd1();
        testing_support::ScriptedInterstitialAd* ad1 = sdk->FillInterstitial();
        // The splash load of the loading scene came first.
        ad1 = sdk->FillInterstitial();
        StepFrames(1);
        // Both flags start opposite to what a real show leaves. With RemoveAds at 1 they must stay
        // as set here, which shows that the handler returned before touching them.
        handler.interstitialad = false;
        Admob().adIsLoading = true;

        handler.LoadBannerAd();
        handler.ShowBannerAD();
        handler.ShowInterstitialAd1();

        const bool on = removeAds == 0;
        EXPECT_EQ(sdk->banners.size(), on ? 1u : 0u) << "a loaded banner shows itself";
        EXPECT_EQ(ad1->state.shows, on ? 1 : 0);
        EXPECT_EQ(handler.interstitialad, on);
        EXPECT_EQ(Admob().adIsLoading, !on);
        TearDown();
        SetUp();
    }
}

TEST_F(AdmobTest, BannerLoadsReuseTheViewAndANewViewDestroysTheOldOne) {
    StartInRestaurant();
    ASSERT_EQ(sdk->banners.size(), 1u) << "the restaurant's start created and loaded it";
    LogCapture log;
    Admob().Load_BannerAd();
    Admob().Load_BannerAd();
    ASSERT_EQ(sdk->banners.size(), 1u);
    // One load from the restaurant's start and the two above make three, all on the same view.
    EXPECT_EQ(sdk->banners[0]->loads, 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "Creating banner view."), 0);

    // Unlike a load, an explicit create replaces the view, and the old one must be destroyed or
    // two banners would exist at once.
    Admob().CreateBannerView();
    ASSERT_EQ(sdk->banners.size(), 2u);
    EXPECT_TRUE(sdk->banners[0]->destroyed);
    EXPECT_FALSE(sdk->banners[1]->destroyed);
    EXPECT_EQ(log.Count(LogLevel::Info, "Destroying banner view."), 1);

    Admob().Hide_BannerAd();
    EXPECT_FALSE(sdk->banners[1]->visible);
    Admob().Show_BannerAd();
    EXPECT_TRUE(sdk->banners[1]->visible);
}

TEST_F(AdmobTest, InterstitialOneClosingHidesTheCountdownPopup) {
    StartInRestaurant();
    sdk->FillInterstitial();  // the splash
    Admob().Load_Interstitial_Ad1();
    testing_support::ScriptedInterstitialAd* ad = sdk->FillInterstitial();
    StepFrames(1);
    Object("Popups/Number").SetActive(true);
    Admob().Show_InterstitialAd1();
    ASSERT_EQ(ad->state.shows, 1);
    LogCapture log;
    sdk->Open(*ad);
    // Changed while the advert is open, so the 60 checked below can come from the close alone, not
    // from the show.
    Admob().timer = 7.0f;
    sdk->Close(*ad);
    StepFrames(1);
    EXPECT_FALSE(Shown("Popups/Number"));
    // The float comparison allows only a few rounding steps, so even one frame's countdown of 1/60
    // s after the reset would fail it.
    EXPECT_FLOAT_EQ(Admob().timer, 60.0f) << "the next interstitial a minute after this one";
    EXPECT_EQ(log.Count(LogLevel::Info, "Interstitial ad full screen content closed."), 1);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().text, "Interstitial ad full screen content closed.");
}

// The splash load is left unanswered and interstitial 1 is not requested here, so the show has
// nothing to present. It must still lower the loading flag and hide the pop-up, or the player
// would be left behind it, and it raises the show request all the same.
TEST_F(AdmobTest, InterstitialOneWithoutAnAdvertStillReleasesItsCountdown) {
    StartInRestaurant();
    Object("Popups/Loading").SetActive(true);
    Admob().adIsLoading = true;
    ADs_Handler::instance->interstitialad = false;
    Admob().Show_InterstitialAd1();
    EXPECT_FALSE(Admob().adIsLoading);
    EXPECT_FALSE(Shown("Popups/Loading"));
    EXPECT_TRUE(ShowRequested());
}

// The shipped loading scene shows the start-up interstitial if it has loaded by then, and
// opens the restaurant on time whether or not the network ever answers.
TEST_F(AdmobTest, TheStartupInterstitialShowsWhenLoadedOnTheLoadingScreen) {
    RunLoadingScene(true);
}

TEST_F(AdmobTest, AStartupInterstitialThatNeverLoadsDoesNotHoldTheLoadingUp) {
    RunLoadingScene(false);
}

// The rewarded path: the advert is shown 0.2 s after it loads, the loading pop-up goes at the
// 19.8 s time-out, and the close grants the reward.
class AdmobRewardedTest : public AdmobTest {
protected:
    // The reward type is set up front because the close reads it to decide what to grant;
    // "popreward" pays 100.
    void SetUp() override {
        AdmobTest::SetUp();
        StartInRestaurant();
        Admob().rewardType = "popreward";
    }
    int64_t Money() { return RestaurantManager::Instance()->GetMoney(); }
    // A character screen of two, the second asked for by a get button: Get_Buttn unlocks it.
    std::string AskForSecondCharacter() {
        selection_char& screen =
            engine::SceneObject::Create("CharacterScreen").AddComponent<selection_char>();
        // The setting holds 1, the index of the second entry, while its Charid is 41. Keeping
        // indexes and ids apart makes a mix-up of the two visible. The returned settings key is
        // what a grant is expected to turn non-zero.
        screen.characterMesh.resize(2);
        screen.characterMesh[0].Charid = 40;
        screen.characterMesh[1].Charid = 41;
        engine::SettingsStore::Shared().SetInt(selection_char::IdKey, 1);
        StepFrames(1);
        return screen.characterMesh[1].OwnershipKey();
    }
    bool Owned(const std::string& key) {
        return engine::SettingsStore::Shared().GetInt(key, 0) != 0;
    }
    // Call this right after the frame that handles the close: the comparisons are near exact, so
    // further frames of countdown would fail them.
    void ExpectCountdownsReset() {
        EXPECT_FLOAT_EQ(Admob().timer, 120.0f);
        EXPECT_FLOAT_EQ(Admob().Rewardtimer, 300.0f);
        EXPECT_FLOAT_EQ(Admob().rewardbox, 260.0f);
        EXPECT_FALSE(Admob().adIsLoadingReward);
    }
};

TEST_F(AdmobRewardedTest, ALoadBeforeTheTimeoutShowsAtOnceAndItsCloseGrants) {
    const int64_t before = Money();
    LogCapture log;
    Admob().Show_RewardAd();
    EXPECT_TRUE(Shown("Popups/Loading"));
    EXPECT_EQ(sdk->rewardedLoads, 1);
    StepSeconds(1.0f);
    testing_support::ScriptedRewardedAd* ad = sdk->FillRewarded();
    StepFrames(1);
    // 0.2 s becomes 12 frames (0.2 * 60 + 0.5, cut to a whole number). The single frame before it
    // lets the load be taken in, after which the wait for the show begins.
    StepSeconds(0.2f);
    EXPECT_EQ(ad->state.shows, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "firstload rewad"), 1);
    sdk->Open(*ad);
    sdk->Reward(*ad);
    StepSeconds(5.0f);
    Object("Popups/Offer").SetActive(true);
    Admob().adIsLoadingReward = true;
    // Set after the reward event, so a return to 1 shows that the grant is made at the close and
    // not when the reward is reported.
    engine::Time::SetTimeScale(0.5f);
    sdk->Close(*ad);
    StepFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f) << "the reward was granted";
    EXPECT_EQ(Money(), before + 100);
    ExpectCountdownsReset();
    EXPECT_FALSE(Shown("Popups/Loading"));
    EXPECT_FALSE(Shown("Popups/Offer"));
    EXPECT_EQ(log.Lines().back().text, "Rewarded ad full screen content closed.");
    // About 6.2 s have passed since the request, so 20 more go well beyond the 19.8 s time-out.
    StepSeconds(20.0f);  // past the time-out: the used advert is let go, nothing else happens
    EXPECT_TRUE(ad->state.destroyed);
    EXPECT_EQ(ad->state.shows, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Rewarded ad full screen content closed."), 1);
    EXPECT_EQ(Money(), before + 100) << "granted once";
}

TEST_F(AdmobRewardedTest, AnAdvertStillOnScreenAtTheTimeoutIsKeptAndItsCloseStillGrants) {
    const int64_t before = Money();
    Admob().Show_RewardAd();
    testing_support::ScriptedRewardedAd* ad = sdk->FillRewarded();
    StepFrames(1);
    StepSeconds(0.2f);
    ASSERT_EQ(ad->state.shows, 1);
    sdk->Open(*ad);
    // With the 0.2 s already stepped this reaches about 20.2 s, beyond the 19.8 s time-out. An
    // advert still open must survive it, because its close event is what grants the reward; one
    // that has already closed is destroyed there.
    StepSeconds(20.0f);  // the viewer is still watching when the time-out fires
    EXPECT_FALSE(ad->state.destroyed);
    EXPECT_FALSE(Shown("Popups/Loading"));
    engine::Time::SetTimeScale(0.5f);
    sdk->Reward(*ad);
    sdk->Close(*ad);
    StepFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(Money(), before + 100);
    ExpectCountdownsReset();
    StepSeconds(20.0f);
    EXPECT_EQ(Money(), before + 100) << "granted once";
}

TEST_F(AdmobRewardedTest, ALoadAfterTheTimeoutIsShownOnceWhenItArrives) {
    LogCapture log;
    Admob().Show_RewardAd();
    // 19.9 s is just past the 19.8 s time-out, so the pop-up is gone before the load is answered.
    // The late advert must still go through the usual 0.2 s wait and be shown.
    StepSeconds(19.9f);
    EXPECT_FALSE(Shown("Popups/Loading"));
    testing_support::ScriptedRewardedAd* ad = sdk->FillRewarded();
    StepFrames(1);
    StepSeconds(0.3f);
    EXPECT_EQ(ad->state.shows, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "secondload rewad"), 0);
}

TEST_F(AdmobRewardedTest, ALoadJustBeforeTheTimeoutIsShownOnlyOnce) {
    Admob().Show_RewardAd();
    // Two shows fall due close together: the time-out's at 19.8 s, 6 frames from here, and the
    // load's own at about 19.9 s, 12 frames from here. The one second stepped below covers both,
    // so a second show would be counted.
    StepSeconds(19.7f);
    testing_support::ScriptedRewardedAd* ad = sdk->FillRewarded();
    StepSeconds(1.0f);  // the time-out shows it, then the 0.2 s show finds it used
    EXPECT_EQ(ad->state.shows, 1);
}

TEST_F(AdmobRewardedTest, OfflineLoadsAndShowsNothing) {
    engine::SetNetworkReachable(false);
    // Cleared first, so that the check at the end proves the request is raised even when the
    // network is out of reach.
    ADs_Handler::instance->interstitialad = false;
    Admob().Show_RewardAd();
    StepSeconds(2.0f);
    EXPECT_EQ(sdk->rewardedLoads, 0);
    EXPECT_FALSE(Shown("Popups/Loading"));
    EXPECT_TRUE(ShowRequested());
}

TEST_F(AdmobRewardedTest, ALoadFailureKeepsTheLoadingPopupUntilTheTimeoutAndGrantsNothing) {
    LogCapture log;
    Admob().Show_RewardAd();
    sdk->FailRewarded({3, "No fill."});
    // 19.7 s and then 0.2 s more put one check on each side of the 19.8 s time-out. By the end
    // about 20 s have gone from the fixture's 10000, leaving Rewardtimer near 9980.
    StepSeconds(19.7f);
    EXPECT_TRUE(Shown("Popups/Loading"));
    EXPECT_EQ(log.Count(LogLevel::Error, "Rewarded ad failed to load an ad with error : No fill."),
              1);
    StepSeconds(0.2f);
    EXPECT_FALSE(Shown("Popups/Loading"));
    // The pacing counts it down meanwhile; a grant would have reset it to 300.
    EXPECT_GT(Admob().Rewardtimer, 9000.0f) << "nothing was granted or reset";
}

TEST_F(AdmobRewardedTest, ACloseBeforeTheEndGrantsNothingButStillResetsTheCountdowns) {
    const int64_t before = Money();
    Admob().rewardType = "popreward";
    // 7 differs from all three reset values (120, 300 and 260), so a countdown that was left alone
    // is noticed.
    Admob().timer = Admob().Rewardtimer = Admob().rewardbox = 7.0f;
    Admob().adIsLoadingReward = true;
    Admob().Show_RewardAd();
    testing_support::ScriptedRewardedAd* ad = sdk->FillRewarded();
    // 18 frames, which cover both the frame that takes the load in and the 12 frames of the wait
    // before the show.
    StepSeconds(0.3f);
    ASSERT_EQ(ad->state.shows, 1);
    LogCapture log;
    sdk->Open(*ad);
    sdk->Close(*ad);  // no earned reward first
    StepFrames(1);
    EXPECT_EQ(Money(), before);
    EXPECT_EQ(log.Count(LogLevel::Info, "Rewarded ad closed before its end; nothing granted."), 1);
    ExpectCountdownsReset();
}

// The type is matched exactly: "PopReward" differs from "popreward" in case alone and grants
// nothing, like the empty type. The countdowns are reset in every case, granted or not.
TEST_F(AdmobRewardedTest, ACloseGrantsByRewardTypeAndAlwaysResetsTheCountdowns) {
    struct Case {
        const char* rewardType;
        bool grants;  // seen here as the time scale set back to 1
        int64_t money;
        bool character;  // the asked-for character is owned
    };
    // The box's reward comes only from the mediation service.
    const Case cases[] = {{"popreward", true, 100, false}, {"Inbetweenreward", true, 100, false},
                          {"charreward", true, 0, true},   {"rewardbox", false, 0, false},
                          {"", false, 0, false},           {"PopReward", false, 0, false}};
    const std::string character = AskForSecondCharacter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewardType);
        const int64_t before = Money();
        // The character screen is shared by all the cases, so ownership is cleared each time;
        // otherwise the grant of "charreward" would still show in the cases after it.
        engine::SettingsStore::Shared().SetInt(character, 0);
        Admob().rewardType = c.rewardType;
        Admob().timer = Admob().Rewardtimer = Admob().rewardbox = 7.0f;
        Admob().adIsLoadingReward = true;
        Admob().Show_RewardAd();
        testing_support::ScriptedRewardedAd* ad = sdk->FillRewarded();
        StepSeconds(0.3f);
        ASSERT_EQ(ad->state.shows, 1);
        engine::Time::SetTimeScale(0.5f);
        sdk->Open(*ad);
        sdk->Reward(*ad);
        sdk->Close(*ad);
        StepFrames(1);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), c.grants ? 1.0f : 0.5f);
        EXPECT_EQ(Money(), before + c.money);
        EXPECT_EQ(Owned(character), c.character);
        ExpectCountdownsReset();
        // The cases without a grant leave the scale at 0.5, where the 1200 frames below would pass
        // only 10 s of scaled time, short of the time-out that the check for a second grant is
        // meant to cross.
        engine::Time::SetTimeScale(1.0f);
        StepSeconds(20.0f);
        EXPECT_EQ(Money(), before + c.money) << "granted once";
    }
}

}  // namespace
