// The ad services on a loading scene's "Ads" object, kept across the load of a restaurant whose
// manager has the pop-ups, with the scripted SDKs installed in place of the networks.
#pragma once

#include <memory>
#include <string>

#include "engine/ads/AdConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "engine/platform/SettingsStore.h"
#include "game/ads/ADs_Handler.h"
#include "game/ads/Admob.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/HomeScreen.h"
#include "game/core/RestaurantManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScriptedAdSdk.h"

namespace testing_support {

// Gives ad tests a running game in which the adverts do only what the test scripts. SetUp fills in
// the ad configuration and creates the scripted SDK before any scene starts, so the services find
// both when they come up. A test then opens the loading scene alone or goes on to the restaurant,
// calls the services, and answers their loads and shows through the SDK, stepping frames in
// between. The services are reached through their static instances, so the accessors need a
// started scene.
class AdsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::ads::AdConfig config;
        config.bannerUnitId = "ca-app-pub-0000000000000000/1000000001";
        config.interstitialUnitId1 = "ca-app-pub-0000000000000000/1000000002";
        config.interstitialUnitIdSplash = "ca-app-pub-0000000000000000/1000000003";
        config.rewardedUnitId = "ca-app-pub-0000000000000000/1000000004";
        config.appOpenUnitId = "ca-app-pub-0000000000000000/1000000005";
        config.mediationSdkKey = std::string(86, 'k');
        config.mediationInterstitialUnitId = "00000000000000a1";
        config.mediationRewardedUnitId = "00000000000000b2";
        engine::ads::SetAdConfig(config);
        engine::SetNetworkReachable(true);
        sdk = std::make_unique<ScriptedAdSdk>();
    }
    // The base fixture goes first, while the scripted SDK still exists. Reachability is put back
    // because a test may have switched it off, and it is set outside the fixture's own members.
    void TearDown() override {
        EngineFixture::TearDown();
        sdk.reset();
        engine::SetNetworkReachable(true);
    }

    // The loading scene starts (the services come up), then Restaurant01 opens.
    void StartInRestaurant() {
        StartLoadingScene();
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        // The pop-ups are attached after the manager's first frame, since the scene text names
        // none for it; anything that shows a pop-up has to come after this.
        StepFrames(1);
        game::RestaurantManager& manager = *game::RestaurantManager::Instance();
        manager.loadingPopup = &Object("Popups/Loading");
        manager.loadingPopupreward = &Object("Popups/Offer");
        manager.loadingnumber = &Object("Popups/Number");
        manager.rewardLoadingBox = &Object("Popups/BoxOffer");
        manager.Rewardbox = &Object("Box");
    }
    // The loading scene alone; its countdowns are far off so the restaurant's pacing stays out
    // of the way.
    void StartLoadingScene() {
        // The order of this list gives the build indexes: 0 for the loading scene and 1 for the
        // restaurant, as used in the LoadSceneNow calls.
        UseContent({"Loading", "Restaurant01"});
        WriteContent("scenes/Loading.json", R"({"objects": [
            {"name": "Ads", "components": [
                {"type": "Admob", "timer": 10000, "Rewardtimer": 10000, "rewardbox": 10000},
                {"type": "ADs_Handler"}, {"type": "HomeScreen"}, {"type": "AppOpenAdManager"}]}]})");
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
            {"name": "Popups", "children": [
                {"name": "Loading", "active": false}, {"name": "Offer", "active": false},
                {"name": "Number", "active": false}, {"name": "BoxOffer", "active": false}]},
            {"name": "Box", "active": false}]})");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
    }
    bool Shown(const std::string& path) { return Object(path).ActiveSelf(); }
    game::Admob& Admob() { return *game::Admob::instance; }
    // Raised when the game asks for one of its own adverts, even if none is ready; the next resume
    // clears it instead of showing an app-open advert.
    bool ShowRequested() { return game::ADs_Handler::instance->interstitialad; }

    std::unique_ptr<ScriptedAdSdk> sdk;
};

}  // namespace testing_support
