#include "game/ads/Admob.h"

#include "engine/content/ComponentRegistry.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(Admob);

void Admob::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("rewardType", rewardType);
    fields.Field("timer", timer);
    fields.Field("Rewardtimer", Rewardtimer);
    fields.Field("rewardbox", rewardbox);
}

void Admob::Awake() {
    instance = this;
}

void Admob::Start() {}

void Admob::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void Admob::CreateBannerView() {}
void Admob::Load_BannerAd() {}
void Admob::Show_BannerAd() {}
void Admob::Hide_BannerAd() {}
void Admob::Destroy_BannerAd() {}
void Admob::LogResponse_BannerInfo() {}
void Admob::Load_Interstitial_Ad1() {}
void Admob::Show_InterstitialAd1() {}
void Admob::Destroy_InterstitialAd1() {}
void Admob::LogResponse_InterstitialAdInfo1() {}
void Admob::Load_Interstitial_AdSplash() {}
void Admob::Show_InterstitialAdSplash() {}
void Admob::Destroy_InterstitialAdSplash() {}
void Admob::LogResponse_InterstitialAdInfoSplash() {}
void Admob::Load_RewardAd() {}
void Admob::Show_RewardAd() {}
void Admob::Destroy_RewardAd() {}
void Admob::LogResponse_RewardAdInfo() {}
void Admob::RewardAfterWatchAd() {}

}  // namespace game
