// App-open adverts: one is loaded at start and shown when the player comes back to the game
// from another app; a fresh one is loaded after each. Resumes the game caused itself (its own
// full-screen adverts, the store page, the app-open advert's own cover) show nothing.
#pragma once

#include <functional>
#include <memory>

#include "engine/ads/PrimaryAdSdk.h"
#include "engine/core/Behaviour.h"

namespace game {

class AppOpenAdManager : public engine::Behaviour {
public:
    // The networks refuse to show an app-open advert loaded longer ago than this.
    static constexpr double MaxAdAgeSeconds = 4.0 * 3600.0;

    bool isShowingAd = false;  // an advert was asked to show and has not closed or failed

    void RequestAppopen();
    void ShowAdIfAvailable();
    void RegisterEventHandlers(engine::ads::AppOpenAd& ad);

    // Wall-clock seconds, for the advert's age; tests replace it.
    std::function<double()> wallClock;
    bool HasAd() const { return ad != nullptr; }

    // Hooks
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::ads::PrimaryAdSdk* Sdk();

    std::shared_ptr<engine::ads::AppOpenAd> ad;         // loaded, not yet shown
    std::shared_ptr<engine::ads::AppOpenAd> showingAd;  // kept until it closes or fails
    double loadedAt = 0.0;                              // wallClock() when `ad` loaded
    bool pausedByAd = false;  // the pause came while our advert was up: skip its resume
    bool warnedNoSdk = false;
};

}  // namespace game
