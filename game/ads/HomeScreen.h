// The mediation ad service: keeps one timed interstitial and one rewarded advert loaded,
// reloads them after each use, retries failed loads with a back-off, and grants the pending
// reward type when a rewarded advert reports its reward. It lives on the loading scene's
// persistent object.
#pragma once

#include <cstdint>

#include "engine/ads/MediationSdk.h"
#include "engine/core/Behaviour.h"

namespace game {

class HomeScreen : public engine::Behaviour {
public:
    static inline HomeScreen* Instance = nullptr;  // set on start

    // Called by the pacing when the interstitial countdown runs out. True when a ready
    // advert was asked to show (it may still fail to display: its failure event says so).
    bool ShowInterstitial();
    // Called right after the pending reward type is set on the primary service; true as above.
    bool ShowRewardedAd();
    void InitializeInterstitialAds();

    int32_t InterstitialRetryAttempt() const { return interstitialRetryAttempt; }
    int32_t RewardedRetryAttempt() const { return rewardedRetryAttempt; }

    // Hooks
    void Start() override;
    void OnDestroy() override;

    // Delay before the next load after `attempt` failures in a row: 2, 4, ..., 64, then 64 s.
    static float RetryDelay(int32_t attempt);

private:
    void InitializeRewardedAds();
    // The installed SDK, or nullptr after one warning: no adverts then.
    engine::ads::MediationSdk* Sdk();
    void GrantReward();
    void LoadInterstitial();
    void LoadRewardedAd();

    int32_t interstitialRetryAttempt = 0;  // failures in a row since the last good load
    int32_t rewardedRetryAttempt = 0;
    bool warnedNoSdk = false;
};

}  // namespace game
