#include "game/ads/HomeScreen.h"

#include "engine/content/ComponentRegistry.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(HomeScreen);

void HomeScreen::Start() {
    Instance = this;
}

void HomeScreen::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

bool HomeScreen::ShowInterstitial() {
    return false;
}

bool HomeScreen::ShowRewardedAd() {
    return false;
}
void HomeScreen::InitializeInterstitialAds() {}
void HomeScreen::InitializeRewardedAds() {}
void HomeScreen::LoadInterstitial() {}
void HomeScreen::LoadRewardedAd() {}

}  // namespace game
