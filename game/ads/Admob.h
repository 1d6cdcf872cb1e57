// The primary ad network service: one banner, the in-game interstitial 1, the start-up
// (splash) interstitial and one rewarded advert, every network event logged. It also carries
// the game's advert pacing state (the three countdowns, their hold flags and the pending
// reward type), which outlives restaurant changes because the service lives on the loading
// scene's persistent object.
#pragma once

#include <memory>
#include <string>

#include "engine/ads/PrimaryAdSdk.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace game {

class Admob : public engine::Behaviour {
public:
    static inline Admob* instance = nullptr;  // the one live service, set on creation

    // Pacing state (designer fields: their first values are content)
    std::string rewardType;             // "popreward", "Inbetweenreward", "rewardbox", "charreward"
    float timer = 0.0f;                 // seconds to the next timed interstitial
    float Rewardtimer = 0.0f;           // seconds to the next reward-offer pop-up
    float rewardbox = 0.0f;             // seconds to the next reward box
    bool adIsLoading = false;           // holds `timer`
    bool adIsLoadingReward = false;     // holds `Rewardtimer`
    bool adIsLoadingRewardbox = false;  // holds `rewardbox`

    // Banner
    void CreateBannerView();
    void Load_BannerAd();
    void Show_BannerAd();
    void Hide_BannerAd();
    void Destroy_BannerAd();
    void LogResponse_BannerInfo();

    // Interstitial 1
    void Load_Interstitial_Ad1();
    void Show_InterstitialAd1();
    void Destroy_InterstitialAd1();
    void LogResponse_InterstitialAdInfo1();

    // Start-up interstitial
    void Load_Interstitial_AdSplash();
    void Show_InterstitialAdSplash();
    void Destroy_InterstitialAdSplash();
    void LogResponse_InterstitialAdInfoSplash();

    // Rewarded: Show_RewardAd shows the loading pop-up, loads, and shows the advert once loaded
    // (firstload) or at the time-out (secondload); the reward comes with the advert's close.
    void Load_RewardAd();
    void Show_RewardAd();
    void Destroy_RewardAd();
    void LogResponse_RewardAdInfo();
    void RewardAfterWatchAd();

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Routines of the rewarded path (seconds of scaled time)
    engine::Routine firstload(float waitTime);
    engine::Routine secondload(float waitTime);
    engine::Routine FeedbackGap();
    engine::Routine FeedbackGap1();

    // Countdowns after a granted reward, seconds (both services reset them)
    static constexpr float TimerAfterReward = 120.0f;
    static constexpr float RewardtimerAfterReward = 300.0f;
    static constexpr float RewardboxAfterReward = 260.0f;

    // How long the rewarded path waits for its advert before it hides the loading pop-up.
    static constexpr float RewardedTimeout = 19.8f;

private:
    // The installed SDK, or nullptr after one warning: no adverts then.
    engine::ads::PrimaryAdSdk* Sdk();
    void AttachBannerHandlers(engine::ads::BannerView& view);
    void AttachInterstitialHandlers(engine::ads::InterstitialAd& ad, bool splash);
    void AttachRewardedHandlers(engine::ads::RewardedAd& ad);
    void LoadInterstitial(bool splash);
    void ShowHeldRewarded(const char* logLine);

    bool warnedNoSdk = false;
    // The held rewarded advert was asked to show or opened, and has not closed or failed: its
    // close still has to grant the reward, so the time-out must not destroy it.
    bool rewardedOnScreen = false;
    // The shown rewarded advert was watched to its end: only then does its close grant.
    bool rewardEarned = false;
    std::shared_ptr<engine::ads::BannerView> _bannerView;
    std::shared_ptr<engine::ads::InterstitialAd> _interstitialAd1;
    std::shared_ptr<engine::ads::InterstitialAd> _interstitialAdSplash;
    std::shared_ptr<engine::ads::RewardedAd> _rewardedAd;
};

}  // namespace game
