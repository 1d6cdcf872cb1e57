// A granted reward sets the interstitial and reward-offer countdowns far back: the pop-ups
// that warn of their last seconds must go with it, not stay up until the next time-up.
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/ads/AdsFixture.h"

namespace {

// Brings the interstitial and offer countdowns into their last seconds so that both warnings are
// up, then ends a reward by three routes and checks that both go within two frames. Two routes
// report the reward through the mediation service; the third runs a whole advert through the
// primary service.
class AdPacingAfterGrantTest : public testing_support::AdsFixture {};

TEST_F(AdPacingAfterGrantTest, AGrantInTheLastSecondsHidesTheWarningPopups) {
    struct Grant {
        const char* what;
        const char* rewardType;
        std::function<void(testing_support::ScriptedAdSdk&)> grant;
    };
    const Grant grants[] = {
        {"mediation reward", "popreward", [](auto& sdk) { sdk.RewardMediationRewarded(); }},
        {"mediation box reward", "rewardbox", [](auto& sdk) { sdk.RewardMediationRewarded(); }},
        {"primary close", "popreward",
         [](auto& sdk) {
             // The primary route needs a real load and show first: 20 frames are a third of a
             // second, enough for the 0.2 s wait between load and show.
             game::Admob::instance->Show_RewardAd();
             testing_support::ScriptedRewardedAd* ad = sdk.FillRewarded();
             for (int frame = 0; frame < 20; ++frame) {
                 engine::Runtime::Current().RunFrame(1.0f / 60.0f);
             }
             ASSERT_EQ(ad->state.shows, 1);
             // No reward event comes before this close, so the countdowns move because of the
             // close itself.
             sdk.Open(*ad);
             sdk.Close(*ad);
         }},
    };
    for (const Grant& g : grants) {
        SCOPED_TRACE(g.what);
        StartInRestaurant();
        game::RestaurantManager& manager = *game::RestaurantManager::Instance();
        engine::SceneObject& preOffer = engine::SceneObject::Create("PreOffer");
        preOffer.SetActive(false);
        manager.Loadingbeforreward = &preOffer;
        Admob().timer = 3.0f;
        Admob().Rewardtimer = 1.5f;
        StepFrames(1);
        ASSERT_TRUE(Shown("Popups/Number"));
        ASSERT_TRUE(Shown("PreOffer"));

        Admob().rewardType = g.rewardType;
        g.grant(*sdk);
        StepFrames(2);
        EXPECT_GT(Admob().timer, 100.0f);
        EXPECT_FALSE(Shown("Popups/Number")) << "the interstitial is two minutes off now";
        EXPECT_FALSE(Shown("PreOffer")) << "the offer is five minutes off now";
        // Rebuilding the fixture by hand keeps one route's countdowns and pop-ups out of the next;
        // the framework's own TearDown then ends the last SetUp.
        TearDown();
        SetUp();
    }
}

}  // namespace
