// The game's runtime makes its ad network before the overlay and the banner strip, as the app
// and the ad tests do: tearing it down with a card and the strip up must leave nothing behind
// (the sanitizer run sees a leak otherwise).
#include <gtest/gtest.h>

#include <memory>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/BannerStrip.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "tests/support/EngineFixture.h"

namespace {

class AdNetworkTeardownTest : public testing_support::EngineFixture {};

TEST_F(AdNetworkTeardownTest, ANetworkMadeBeforeTheStripAndOverlayGoesCleanlyWithACardUp) {
    engine::ads::AdNetworkSettings settings;
    settings.fill = 1.0f;
    settings.displayFail = 0.0f;
    settings.latencyMin = settings.latencyMax = 0.1f;
    engine::ads::SimulatedAdNetwork& network =
        runtime->GetService<engine::ads::SimulatedAdNetwork>();
    network.Configure(settings, 1);
    std::shared_ptr<engine::ads::InterstitialAd> ad;
    network.LoadInterstitialAd("unit", {}, [&](auto loaded, auto) { ad = loaded; });
    StepFrames(30);
    ASSERT_NE(ad, nullptr);
    ad->Show();
    engine::ads::BannerStrip::Get().Show();
    ASSERT_TRUE(engine::ads::AdOverlay::Get().IsShowing());
    ad.reset();
    runtime.reset();
    EXPECT_FALSE(engine::Runtime::Exists());
}

}  // namespace
