#include "game/ads/ADs_Handler.h"

#include "engine/content/ComponentRegistry.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ADs_Handler);

void ADs_Handler::Awake() {
    instance = this;
}

void ADs_Handler::Start() {}

void ADs_Handler::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void ADs_Handler::LoadBannerAd() {}
void ADs_Handler::ShowBannerAD() {}
void ADs_Handler::HideBannerAD() {}
void ADs_Handler::DestroyBannerAD() {}
void ADs_Handler::RequestInterstitialAd1() {}
void ADs_Handler::ShowInterstitialAd1() {}
void ADs_Handler::DestroyInterstitialAD1() {}

}  // namespace game
