// Going to the background and back while one of the game's own adverts is on screen, on the
// simulated network with the shipped loading scene: the advert's close is still the game's own
// resume, so no app-open advert follows it; the next real return shows one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ads/AdConfig.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/GameConfig.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/RestaurantManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::ads::AdOverlay;

constexpr float Frame = 1.0f / 60.0f;

class AdBackgroundTripTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        AdOverlay::Get().Reset();
        std::vector<std::string> errors;
        const engine::GameConfig config = engine::ReadGameConfig(STACKSERVE_CONTENT_DIR, errors);
        ASSERT_TRUE(errors.empty());
        engine::ads::SetAdConfig(config.ads);
        engine::ads::AdNetworkSettings settings;
        settings.fill = 1.0f;
        settings.displayFail = 0.0f;
        settings.latencyMin = settings.latencyMax = 0.5f;
        runtime->GetService<engine::ads::SimulatedAdNetwork>().Configure(settings, 5);
    }
    void TearDown() override {
        AdOverlay::Get().Reset();
        EngineFixture::TearDown();
    }
    void Trip() {
        runtime->SendApplicationPause(true);
        StepFrames(1, Frame);
        runtime->SendApplicationPause(false);
    }
    // Steps `seconds`, closing every card once it may be; how many app-open adverts opened,
    // from the start of `during` on.
    int AppOpensDuring(const std::function<void()>& during, float seconds) {
        engine::LogCapture log;
        during();
        for (int frame = 0; frame < static_cast<int>(seconds / Frame); ++frame) {
            if (AdOverlay::Get().CanClose()) {
                AdOverlay::Get().Close();
            }
            StepFrames(1, Frame);
        }
        return log.Count(engine::LogLevel::Info, "App open ad full screen content opened.");
    }
};

TEST_F(AdBackgroundTripTest, ATripDuringTheGamesOwnAdvertShowsNoAppOpenAdvertAfterIt) {
    ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Loading"));
    // The start-up interstitial opens at the end of the loading screen.
    ASSERT_TRUE(StepUntil([] { return AdOverlay::Get().IsShowing(); }, 15 * 60));
    ASSERT_EQ(AdOverlay::Get().ShownKind(), engine::ads::AdKind::Interstitial);
    EXPECT_EQ(AppOpensDuring([&] { Trip(); }, 10.0f), 0)
        << "the interstitial's close is no return from the background";
    ASSERT_NE(game::RestaurantManager::Instance(), nullptr);
    EXPECT_EQ(AppOpensDuring([&] { Trip(); }, 5.0f), 1) << "a real return shows one";
}

}  // namespace
