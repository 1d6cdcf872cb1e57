#include "game/ads/AppOpenAdManager.h"

#include <chrono>
#include <string>

#include "engine/ads/AdConfig.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/ADs_Handler.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(AppOpenAdManager);

namespace {

double SystemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void AppOpenAdManager::Awake() {
    if (!wallClock) {
        wallClock = SystemSeconds;
    }
}

void AppOpenAdManager::Start() {
    RequestAppopen();
    isShowingAd = false;
}

engine::ads::PrimaryAdSdk* AppOpenAdManager::Sdk() {
    engine::ads::PrimaryAdSdk* sdk = engine::ads::GetPrimaryAdSdk();
    if (!sdk && !warnedNoSdk) {
        warnedNoSdk = true;
        engine::Log::Warning(
            "AppOpenAdManager: no primary ad network is installed, so there are no app-open "
            "adverts this run; the game plays on without them.");
    }
    return sdk;
}

void AppOpenAdManager::RequestAppopen() {
    engine::ads::PrimaryAdSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    engine::Ref<AppOpenAdManager> self = this;
    sdk->LoadAppOpenAd(engine::ads::GetAdConfig().appOpenUnitId,
                       engine::ads::ScreenOrientation::Portrait, engine::ads::AdRequest{},
                       [self](std::shared_ptr<engine::ads::AppOpenAd> loaded,
                              std::optional<engine::ads::AdError> error) {
                           AppOpenAdManager* manager = self.Get();
                           if (!manager || error || !loaded) {
                               return;  // silent: the next close asks again
                           }
                           engine::Log::Info("App open ad loaded");
                           if (manager->ad) {
                               manager->ad->Destroy();
                           }
                           manager->ad = loaded;
                           manager->loadedAt = manager->wallClock();
                           manager->RegisterEventHandlers(*loaded);
                       });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!ad || isShowingAd) {
        return;
    }
    if (wallClock() - loadedAt > MaxAdAgeSeconds) {
        ad->Destroy();
        ad.reset();
        RequestAppopen();
        return;
    }
    // Forgotten once shown: a later resume must not ask to show it again.
    showingAd = std::move(ad);
    ad.reset();
    isShowingAd = true;
    showingAd->Show();
}

void AppOpenAdManager::RegisterEventHandlers(engine::ads::AppOpenAd& target) {
    engine::Ref<AppOpenAdManager> self = this;
    target.OnAdPaid.Subscribe(*this, [](engine::ads::AdValue value) {
        engine::Log::Info("App open ad paid " + std::to_string(value.value) + " " +
                          value.currencyCode + ".");
    });
    target.OnAdImpressionRecorded.Subscribe(
        *this, [] { engine::Log::Info("App open ad recorded an impression."); });
    target.OnAdClicked.Subscribe(*this, [] { engine::Log::Info("App open ad was clicked."); });
    target.OnAdFullScreenContentOpened.Subscribe(
        *this, [] { engine::Log::Info("App open ad full screen content opened."); });
    target.OnAdFullScreenContentClosed.Subscribe(*this, [self] {
        if (AppOpenAdManager* manager = self.Get()) {
            manager->isShowingAd = false;
            manager->showingAd.reset();
            manager->RequestAppopen();
        }
        engine::Log::Info("App open ad full screen content closed.");
    });
    target.OnAdFullScreenContentFailed.Subscribe(*this, [self](engine::ads::AdError error) {
        engine::Log::Error("App open ad failed to open full screen content with error : " +
                           error.message);
        if (AppOpenAdManager* manager = self.Get()) {
            manager->isShowingAd = false;
            manager->showingAd.reset();
            // The failed advert is gone; without a fresh one app-open adverts would stop.
            manager->RequestAppopen();
        }
    });
}

void AppOpenAdManager::OnApplicationPause(bool paused) {
    // A trip to the background while an advert covers the game: the game is still behind
    // the advert, and the advert's close brings the resume that counts. Acting on this one
    // would use up the show request's flag, so that close would show an app-open advert.
    if (engine::Runtime::Current().IsSuspended()) {
        return;
    }
    if (paused) {
        // An advert of ours covering the game pauses it; its resume is ours too.
        if (isShowingAd) {
            pausedByAd = true;
        }
        return;
    }
    if (pausedByAd || isShowingAd) {
        pausedByAd = false;
        return;
    }
    if (ADs_Handler::instance && ADs_Handler::instance->interstitialad) {
        ADs_Handler::instance->interstitialad = false;
        return;
    }
    ShowAdIfAvailable();
}

}  // namespace game
