#include "game/ads/ADs_Handler.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SettingsStore.h"
#include "game/ads/Admob.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ADs_Handler);

namespace {

// Bought or granted elsewhere (nothing in the game writes it): 1 turns the banner and the
// in-game interstitial off.
bool AdsRemoved() {
    return engine::SettingsStore::Shared().GetInt("RemoveAds", 0) == 1;
}

}  // namespace

void ADs_Handler::Awake() {
    instance = this;
}

void ADs_Handler::Start() {
    engine::DontDestroyOnLoad(Owner());
    if (Admob::instance) {
        Admob::instance->Load_Interstitial_AdSplash();
    }
}

void ADs_Handler::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

// A loaded banner shows itself, so with the adverts removed it is not even loaded.
void ADs_Handler::LoadBannerAd() {
    if (Admob::instance && !AdsRemoved()) {
        Admob::instance->Load_BannerAd();
    }
}

void ADs_Handler::ShowBannerAD() {
    if (Admob::instance && !AdsRemoved()) {
        Admob::instance->Show_BannerAd();
    }
}

void ADs_Handler::HideBannerAD() {
    if (Admob::instance) {
        Admob::instance->Hide_BannerAd();
    }
}

void ADs_Handler::DestroyBannerAD() {
    if (Admob::instance) {
        Admob::instance->Destroy_BannerAd();
    }
}

void ADs_Handler::RequestInterstitialAd1() {
    if (Admob::instance) {
        Admob::instance->Load_Interstitial_Ad1();
    }
}

void ADs_Handler::ShowInterstitialAd1() {
    if (Admob::instance && !AdsRemoved()) {
        Admob::instance->Show_InterstitialAd1();
    }
}

void ADs_Handler::DestroyInterstitialAD1() {
    if (Admob::instance) {
        Admob::instance->Destroy_InterstitialAd1();
    }
}

}  // namespace game
