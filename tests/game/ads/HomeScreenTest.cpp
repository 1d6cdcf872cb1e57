// The mediation service: start-up, show requests, the load back-off, reloading after use,
// and the rewards it grants.
#include <gtest/gtest.h>

#include <functional>

#include "game/ui/selection_char.h"
#include "tests/game/ads/AdsFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;
using engine::ads::MediationErrorCode;

namespace {

// Runs its tests against a service started through the shared adverts fixture, with a restaurant
// already running. The base set-up comes first because StartInRestaurant and the fake sdk belong
// to it.
class HomeScreenTest : public testing_support::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        StartInRestaurant();
    }
    // Looks the instance up at the call instead of keeping a reference, so SetUp has to have
    // started the service before a test calls this.
    HomeScreen& Service() { return *HomeScreen::Instance; }
};

// The load counts are read before the SDK reports that it is initialized, so one load of each kind
// is already requested at start-up. The capture is opened ahead of the completion because the log
// line comes out during the frame that follows.
TEST_F(HomeScreenTest, StartsTheSdkAndLoadsOneAdvertOfEachKind) {
    EXPECT_EQ(sdk->sdkKey, engine::ads::GetAdConfig().mediationSdkKey);
    EXPECT_EQ(sdk->initializeSdkCalls, 1);
    EXPECT_EQ(sdk->mediationInterstitialLoads, 1);
    EXPECT_EQ(sdk->mediationRewardedLoads, 1);
    LogCapture log;
    sdk->CompleteMediationInitialization();
    StepFrames(1);
    EXPECT_EQ(log.Count(LogLevel::Info, "MAX SDK Initialized"), 1);
    // Living in the persistent scene lets the service outlast a restaurant change, which
    // RewardsReachThePopupsOfTheRestaurantRunningNow depends on.
    EXPECT_EQ(HomeScreen::Instance->Owner().OwnerScene(), &runtime->PersistentScene());
}

TEST_F(HomeScreenTest, ShowRequestsShowOnlyAReadyAdvertAndAlwaysMarkTheRequest) {
    // Callables let both kinds of advert run through the same steps. The counters are wrapped as
    // functions too, so they are read at the moment of the check and not when the table is built.
    struct Kind {
        const char* what;
        std::function<bool()> show;
        std::function<void()> load;
        std::function<int()> shows;
    };
    const Kind kinds[] = {
        {"interstitial", [&] { return Service().ShowInterstitial(); },
         [&] { sdk->LoadMediationInterstitial(); },
         [&] { return sdk->mediationInterstitialShows; }},
        {"rewarded", [&] { return Service().ShowRewardedAd(); },
         [&] { sdk->LoadMediationRewarded(); }, [&] { return sdk->mediationRewardedShows; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // Cleared per kind, so that a mark left by the interstitial round cannot pass for one made
        // by the rewarded round.
        ADs_Handler::instance->interstitialad = false;
        EXPECT_FALSE(kind.show());
        EXPECT_TRUE(ShowRequested());
        EXPECT_EQ(kind.shows(), 0);
        // The load is reported to the service during the next frame, so the frame step has to come
        // before the second show request.
        kind.load();
        StepFrames(1);
        EXPECT_TRUE(kind.show());
        EXPECT_EQ(kind.shows(), 1);
    }
}

// The delay is 2 to the power of the failure count, with the exponent held at 6: the first failure
// waits 2 s, the third 8 s, the sixth 64 s, and the seventh and eighth still 64 s.
TEST_F(HomeScreenTest, LoadFailuresRetryAfterADoublingDelayThatASuccessResets) {
    struct Kind {
        const char* what;
        std::function<void()> fail;
        std::function<void()> load;
        std::function<int()> loads;
        std::function<int()> attempts;
    };
    const Kind kinds[] = {
        {"interstitial", [&] { sdk->FailMediationInterstitialLoad(MediationErrorCode::NoFill); },
         [&] { sdk->LoadMediationInterstitial(); }, [&] { return sdk->mediationInterstitialLoads; },
         [&] { return Service().InterstitialRetryAttempt(); }},
        {"rewarded", [&] { sdk->FailMediationRewardedLoad(MediationErrorCode::NoFill); },
         [&] { sdk->LoadMediationRewarded(); }, [&] { return sdk->mediationRewardedLoads; },
         [&] { return Service().RewardedRetryAttempt(); }},
    };
    // Seconds from a failure to the retry, failure after failure, then after one success.
    const int delays[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // Brackets the retry to within a frame on either side. For 2 s, which is 120 frames, it
        // steps 1 + 118 = 119 frames and expects no new load, then 2 more to reach 121 and expects
        // exactly one. The count is taken before the failure, so an immediate reload would show up
        // as well.
        auto expectRetryAfter = [&](int seconds) {
            SCOPED_TRACE(seconds);
            const int before = kind.loads();
            kind.fail();
            StepFrames(1);  // delivered
            StepFrames(seconds * 60 - 2);
            EXPECT_EQ(kind.loads(), before) << "not before its delay";
            StepFrames(2);
            EXPECT_EQ(kind.loads(), before + 1) << "once its delay is over";
        };
        for (int seconds : delays) {
            expectRetryAfter(seconds);
        }
        // The attempt count goes on rising after the delay has stopped growing: eight failures
        // give 8, although the wait has been 64 s since the sixth.
        EXPECT_EQ(kind.attempts(), 8);
        kind.load();
        StepFrames(1);
        EXPECT_EQ(kind.attempts(), 0);
        // With the count back at 0 the next failure waits 2 s again, not the 64 s reached before
        // the success.
        expectRetryAfter(2);
    }
}

// Both failures are raised before a single frame and both must be delivered in it. The lines carry
// the name of the enumerator, and they are logged at Info level, so a search among warnings would
// miss them.
TEST_F(HomeScreenTest, FailureLinesNameTheErrorCode) {
    LogCapture log;
    sdk->FailMediationInterstitialLoad(MediationErrorCode::NetworkTimeout);
    sdk->FailMediationRewardedDisplay(MediationErrorCode::AdDisplayFailed);
    StepFrames(1);
    EXPECT_EQ(
        log.Count(LogLevel::Info, "Interstitial failed to load with error code: NetworkTimeout"),
        1);
    EXPECT_EQ(
        log.Count(LogLevel::Info, "Rewarded ad failed to display with error code: AdDisplayFailed"),
        1);
}

TEST_F(HomeScreenTest, AnInterstitialThatEndsReloadsAndReleasesItsCountdown) {
    struct Case {
        const char* what;
        std::function<void()> end;
        // Whether the end of the advert itself hides the pop-up. After a failed display the pop-up
        // is still showing at the check, though the loading flag is released in both cases.
        bool hidesCountdownPopup;
    };
    const Case cases[] = {
        {"dismissed", [&] { sdk->HideMediationInterstitial(); }, true},
        // Nothing was shown, so no dismissal would ever release the countdown.
        {"failed to display", [&] { sdk->FailMediationInterstitialDisplay(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdk->LoadMediationInterstitial();
        StepFrames(1);
        // Puts the countdown in the state it has while an advert is due, flag set and number
        // showing, so that the release below is a real change.
        Admob().adIsLoading = true;
        Object("Popups/Number").SetActive(true);
        ASSERT_TRUE(Service().ShowInterstitial());
        // Taken after the advert is loaded and shown, so the one extra load can only come from the
        // way it ended.
        const int loads = sdk->mediationInterstitialLoads;
        c.end();
        StepFrames(1);
        EXPECT_EQ(sdk->mediationInterstitialLoads, loads + 1);
        EXPECT_FALSE(Admob().adIsLoading);
        EXPECT_EQ(Shown("Popups/Number"), !c.hidesCountdownPopup);
    }
}

// The reward and the dismissal arrive in the same frame in the first round, yet the count rises by
// one: the reload belongs to the end of the advert, and earning a reward adds no second one.
TEST_F(HomeScreenTest, ARewardedAdvertReloadsWhenItEndsWhetherOrNotItRewarded) {
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded);
        sdk->LoadMediationRewarded();
        StepFrames(1);
        ASSERT_TRUE(Service().ShowRewardedAd());
        const int loads = sdk->mediationRewardedLoads;
        if (rewarded) {
            sdk->RewardMediationRewarded();
        }
        sdk->HideMediationRewarded();
        StepFrames(1);
        EXPECT_EQ(sdk->mediationRewardedLoads, loads + 1);
    }
}

// Each row starts from values that differ from every expected result, so a field left alone can be
// told from one that was reset. For "rewardbox" the timers go from 7 to 120, 300 and 260, the box
// and its offer close and 100 is paid. For "something else" the first two still become 120 and
// 300, while rewardbox stays at 7 and the time scale at 0.5.
TEST_F(HomeScreenTest, AReceivedRewardGrantsByTypeAndAlwaysResetsTheCountdowns) {
    struct Case {
        const char* rewardType;
        bool grants;  // seen here as the time scale set back to 1
        bool closesTheBox;
        int64_t money;
        bool character;  // the asked-for character is owned
    };
    const Case cases[] = {{"popreward", true, false, 100, false},
                          {"Inbetweenreward", true, false, 100, false},
                          {"rewardbox", true, true, 100, false},
                          {"charreward", true, false, 0, true},
                          {"something else", false, false, 0, false}};
    // A character screen of two whose second character a get button asked for.
    selection_char& screen =
        engine::SceneObject::Create("CharacterScreen").AddComponent<selection_char>();
    screen.characterMesh.resize(2);
    // The Charid values are unlike the list positions, which shows that the stored 1 is a
    // position: it picks the entry with Charid 41.
    screen.characterMesh[0].Charid = 40;
    screen.characterMesh[1].Charid = 41;
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    store.SetInt(selection_char::IdKey, 1);
    StepFrames(1);
    const std::string character = screen.characterMesh[1].OwnershipKey();
    RestaurantManager& manager = *RestaurantManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewardType);
        const int64_t before = manager.GetMoney();
        // Ownership is a stored setting, so it is taken back per row; otherwise the character
        // granted by "charreward" would still be owned in the row after it.
        store.SetInt(character, 0);
        Admob().rewardType = c.rewardType;
        Admob().timer = Admob().Rewardtimer = Admob().rewardbox = 7.0f;
        Admob().adIsLoadingReward = Admob().adIsLoadingRewardbox = true;
        Object("Popups/BoxOffer").SetActive(true);
        Object("Box").SetActive(true);
        engine::Time::SetTimeScale(0.5f);
        LogCapture log;
        sdk->RewardMediationRewarded();
        StepFrames(1);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), c.grants ? 1.0f : 0.5f);
        EXPECT_EQ(Admob().adIsLoadingRewardbox, !c.closesTheBox);
        EXPECT_EQ(Shown("Popups/BoxOffer"), !c.closesTheBox);
        EXPECT_EQ(Shown("Box"), !c.closesTheBox);
        EXPECT_FLOAT_EQ(Admob().rewardbox, c.closesTheBox ? 260.0f : 7.0f);
        EXPECT_FLOAT_EQ(Admob().timer, 120.0f);
        EXPECT_FLOAT_EQ(Admob().Rewardtimer, 300.0f);
        EXPECT_FALSE(Admob().adIsLoadingReward);
        // The type is left in place after the grant and not cleared, so the next request has to
        // set its own.
        EXPECT_EQ(Admob().rewardType, c.rewardType);
        EXPECT_EQ(log.Count(LogLevel::Info, "Rewarded ad received reward"), 1);
        EXPECT_EQ(manager.GetMoney(), before + c.money);
        EXPECT_EQ(store.GetInt(character, 0) != 0, c.character);
        // The time scale is global, so it is put back before the next row or test steps its
        // frames.
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(HomeScreenTest, RewardsReachThePopupsOfTheRestaurantRunningNow) {
    ASSERT_TRUE(runtime->LoadSceneNow(1));  // a restaurant change: the old pop-ups are gone
    StepFrames(1);
    // The manager is fetched after the scene change, because the earlier one went with its scene.
    // The service has to look it up in the same way at the moment of the reward; pop-ups
    // remembered from the first restaurant would leave these two showing.
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.rewardLoadingBox = &Object("Popups/BoxOffer");
    manager.Rewardbox = &Object("Box");
    Object("Popups/BoxOffer").SetActive(true);
    Object("Box").SetActive(true);
    Admob().rewardType = "rewardbox";
    sdk->RewardMediationRewarded();
    StepFrames(1);
    EXPECT_FALSE(Shown("Popups/BoxOffer"));
    EXPECT_FALSE(Shown("Box"));
}

// "popreward" would pay 100 if a manager were there. Without one the service logs a single warning
// and still sets the countdown to 300, so adverts go on being paced.
TEST_F(HomeScreenTest, ARewardWithNoRestaurantRunningGrantsNothingAndStillResets) {
    engine::Destroy(Object("Manager"));
    StepFrames(1);
    ASSERT_EQ(RestaurantManager::Instance(), nullptr);
    Admob().rewardType = "popreward";
    LogCapture log;
    sdk->RewardMediationRewarded();
    StepFrames(1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no restaurant running"), 1);
    EXPECT_FLOAT_EQ(Admob().Rewardtimer, 300.0f);
}

}  // namespace
