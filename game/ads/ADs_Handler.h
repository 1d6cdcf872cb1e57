// The front of the primary ad service for buttons and the rest of the game: it keeps its
// object alive across scene loads, starts the start-up interstitial loading, honours the
// stored "RemoveAds" setting, and carries the flag that tells the app-open adverts a resume
// only ends one of the game's own adverts or its store-page visit.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class ADs_Handler : public engine::Behaviour {
public:
    static inline ADs_Handler* instance = nullptr;  // set on creation

    // Set by every request to show a full-screen advert (both services) and by the rate-us
    // dialog before it opens the store; the app-open manager clears it on the next resume.
    bool interstitialad = false;

    void LoadBannerAd();
    void ShowBannerAD();  // not while "RemoveAds" is 1
    void HideBannerAD();
    void DestroyBannerAD();
    void RequestInterstitialAd1();
    void ShowInterstitialAd1();  // not while "RemoveAds" is 1
    void DestroyInterstitialAD1();

    // Hooks
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
