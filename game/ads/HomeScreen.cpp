/*
 * Keeps one interstitial and one rewarded advert on the way or ready from the mediation SDK. Start
 * subscribes to the events and asks for the first loads; after that the events drive the cycle,
 * with a new load after each dismissal or failed display and a delayed retry after each failed
 * load. The show methods only use what is ready and report whether they did. Rewards are paid as
 * soon as the reward event arrives, by the type stored in Admob, whose countdowns and hold flags
 * this service also resets.
 */
#include "game/ads/HomeScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ads/AdConfig.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/ads/ADs_Handler.h"
#include "game/ads/Admob.h"
#include "game/core/RestaurantManager.h"
#include "game/ui/selection_char.h"

namespace game {

// Registered by class name, so content can place the component on an object.
STACKSERVE_REGISTER_COMPONENT(HomeScreen);

namespace {

using engine::ads::MediationAdInfo;
using engine::ads::MediationErrorInfo;

constexpr int32_t MaxBackoffExponent = 6;  // the delay stops growing at 2^6 = 64 s

// Reached through the running restaurant's manager each time: this service outlives scenes.
void HidePopup(engine::ObjectRef RestaurantManager::*popup) {
    // With no restaurant running, or no object behind the reference, the call does nothing, so the
    // event handlers can use it in any scene.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        if (engine::SceneObject* object = (manager->*popup).Get()) {
            object->SetActive(false);
        }
    }
}

// Called before readiness is known, so the flag is raised even by a show that then returns false.
void MarkShowRequested() {
    if (ADs_Handler::instance) {
        ADs_Handler::instance->interstitialad = true;
    }
}

// The explicit conversion gives a string that can be appended to the literals in the log messages.
std::string CodeName(const MediationErrorInfo& error) {
    return std::string(engine::ads::MediationErrorName(error.code));
}

}  // namespace

// The callers count the failure first, so the waits run 2 s after the first failure, then 4, 8,
// 16, 32 and 64 s, and stay at 64 s from the sixth on.
float HomeScreen::RetryDelay(int32_t attempt) {
    return static_cast<float>(std::pow(2.0, std::min(MaxBackoffExponent, attempt)));
}

engine::ads::MediationSdk* HomeScreen::Sdk() {
    engine::ads::MediationSdk* sdk = engine::ads::GetMediationSdk();
    if (!sdk && !warnedNoSdk) {
        warnedNoSdk = true;
        engine::Log::Warning(
            "HomeScreen: no ad mediation service is installed, so there are no timed "
            "interstitials or rewarded adverts this run; the game plays on without them.");
    }
    return sdk;
}

void HomeScreen::Start() {
    // Set before the SDK check, so the service can be reached even without one; its show methods
    // then simply return false.
    Instance = this;
    engine::DontDestroyOnLoad(Owner());
    engine::ads::MediationSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    // Subscribed before InitializeSdk so that the event cannot be missed, and the key is handed
    // over before the initialization that needs it.
    sdk->OnSdkInitializedEvent.Subscribe(*this, [] { engine::Log::Info("MAX SDK Initialized"); });
    sdk->SetSdkKey(engine::ads::GetAdConfig().mediationSdkKey);
    sdk->InitializeSdk();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void HomeScreen::OnDestroy() {
    // Leaves the pointer alone if a newer component has already replaced this one.
    if (Instance == this) {
        Instance = nullptr;
    }
}

// ---- Interstitial ---------------------------------------------------------------------------

void HomeScreen::InitializeInterstitialAds() {
    engine::ads::MediationSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    engine::ads::MediationInterstitialEvents& events = sdk->Interstitial;
    events.OnAdLoadedEvent.Subscribe(*this, [this](std::string, MediationAdInfo) {
        engine::Log::Info("Interstitial loaded");
        // A success ends the run of failures, so the next failed load waits 2 s again and not the
        // longer delay reached before.
        interstitialRetryAttempt = 0;
    });
    events.OnAdLoadFailedEvent.Subscribe(*this, [this](std::string, MediationErrorInfo error) {
        ++interstitialRetryAttempt;
        const float delay = RetryDelay(interstitialRetryAttempt);
        engine::Log::Info("Interstitial failed to load with error code: " + CodeName(error));
        // The retry is a plain load that ends in one of these same two events, so attempts go on
        // until one succeeds.
        Invoke("LoadInterstitial", delay, [this] { LoadInterstitial(); });
    });
    events.OnAdDisplayFailedEvent.Subscribe(
        *this, [this](std::string, MediationErrorInfo error, MediationAdInfo) {
            engine::Log::Info("Interstitial failed to display with error code: " + CodeName(error));
            // Asks for another advert at once, without the back-off, which counts failed loads
            // only.
            LoadInterstitial();
            // Nothing was shown, so no hidden event will release the interstitial countdown.
            if (Admob::instance) {
                Admob::instance->adIsLoading = false;
            }
        });
    events.OnAdHiddenEvent.Subscribe(*this, [this](std::string, MediationAdInfo) {
        engine::Log::Info("Interstitial dismissed");
        // The next advert is requested as soon as this one is dismissed, to give it the whole
        // countdown to load.
        LoadInterstitial();
        HidePopup(&RestaurantManager::loadingnumber);
        if (Admob::instance) {
            Admob::instance->adIsLoading = false;
        }
    });
    events.OnAdRevenuePaidEvent.Subscribe(*this, [](std::string, MediationAdInfo) {
        engine::Log::Info("Interstitial revenue paid");
    });
    // Comes after the subscriptions, so the result of the first load already reaches the handlers
    // above.
    LoadInterstitial();
}

void HomeScreen::LoadInterstitial() {
    if (engine::ads::MediationSdk* sdk = Sdk()) {
        sdk->LoadInterstitial(engine::ads::GetAdConfig().mediationInterstitialUnitId);
    }
}

bool HomeScreen::ShowInterstitial() {
    MarkShowRequested();
    engine::ads::MediationSdk* sdk = Sdk();
    const std::string& unit = engine::ads::GetAdConfig().mediationInterstitialUnitId;
    // No load is started here, since the events keep one on the way. False also means that no
    // hidden or display-failed event will follow from this call, so neither handler will release
    // adIsLoading for it.
    if (!sdk || !sdk->IsInterstitialReady(unit)) {
        return false;
    }
    sdk->ShowInterstitial(unit);
    return true;
}

// ---- Rewarded -------------------------------------------------------------------------------

void HomeScreen::InitializeRewardedAds() {
    engine::ads::MediationSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    engine::ads::MediationRewardedEvents& events = sdk->Rewarded;
    events.OnAdLoadedEvent.Subscribe(*this, [this](std::string, MediationAdInfo) {
        engine::Log::Info("Rewarded ad loaded");
        rewardedRetryAttempt = 0;
    });
    events.OnAdLoadFailedEvent.Subscribe(*this, [this](std::string, MediationErrorInfo error) {
        // Counted apart from the interstitial's failures, so trouble with one kind does not slow
        // the retries of the other.
        ++rewardedRetryAttempt;
        const float delay = RetryDelay(rewardedRetryAttempt);
        engine::Log::Info("Rewarded ad failed to load with error code: " + CodeName(error));
        Invoke("LoadRewardedAd", delay, [this] { LoadRewardedAd(); });
    });
    events.OnAdDisplayFailedEvent.Subscribe(
        *this, [this](std::string, MediationErrorInfo error, MediationAdInfo) {
            engine::Log::Info("Rewarded ad failed to display with error code: " + CodeName(error));
            // Only a new load is needed. The offer's hold stays as it is, which keeps its pop-up
            // open for the player to decline.
            LoadRewardedAd();
        });
    events.OnAdDisplayedEvent.Subscribe(
        *this, [](std::string, MediationAdInfo) { engine::Log::Info("Rewarded ad displayed"); });
    events.OnAdClickedEvent.Subscribe(
        *this, [](std::string, MediationAdInfo) { engine::Log::Info("Rewarded ad clicked"); });
    events.OnAdHiddenEvent.Subscribe(*this, [this](std::string, MediationAdInfo) {
        engine::Log::Info("Rewarded ad dismissed");
        // Dismissal pays nothing and takes nothing back; the reward hangs on its own event, so the
        // order of the two does not matter.
        LoadRewardedAd();
    });
    // Paid at the event itself, unlike Admob, which notes the reward and pays when the advert
    // closes. The network's amount is ignored in both.
    events.OnAdReceivedRewardEvent.Subscribe(
        *this, [this](std::string, engine::ads::AdReward, MediationAdInfo) { GrantReward(); });
    events.OnAdRevenuePaidEvent.Subscribe(
        *this, [](std::string, MediationAdInfo) { engine::Log::Info("Rewarded ad revenue paid"); });
    LoadRewardedAd();
}

void HomeScreen::LoadRewardedAd() {
    if (engine::ads::MediationSdk* sdk = Sdk()) {
        sdk->LoadRewardedAd(engine::ads::GetAdConfig().mediationRewardedUnitId);
    }
}

bool HomeScreen::ShowRewardedAd() {
    MarkShowRequested();
    engine::ads::MediationSdk* sdk = Sdk();
    const std::string& unit = engine::ads::GetAdConfig().mediationRewardedUnitId;
    // On false no reward or hidden event follows, so the pending reward type and the hold flags
    // stay as they were.
    if (!sdk || !sdk->IsRewardedAdReady(unit)) {
        return false;
    }
    sdk->ShowRewardedAd(unit);
    return true;
}

void HomeScreen::GrantReward() {
    Admob* admob = Admob::instance;
    // Without an Admob the type matches none of the branches, so nothing is paid. It also means
    // that a matching branch can use admob without a check.
    const std::string rewardType = admob ? admob->rewardType : std::string();
    RestaurantManager* manager = RestaurantManager::Instance();
    // These three types are paid by the restaurant's manager and need one running; the character
    // reward does not.
    const bool forMoney =
        rewardType == "popreward" || rewardType == "Inbetweenreward" || rewardType == "rewardbox";
    if (forMoney || rewardType == "charreward") {
        engine::Time::SetTimeScale(1.0f);
    }
    // Tested first, so the money branches below can use manager without checking it.
    if (forMoney && !manager) {
        engine::Log::Warning("HomeScreen: the reward \"" + rewardType +
                             "\" was earned with no restaurant running; nothing granted.");
    } else if (rewardType == "popreward") {
        manager->Coins100();
    } else if (rewardType == "Inbetweenreward") {
        manager->Coins100Inbetween();
    } else if (rewardType == "rewardbox") {
        // The box pays the same as the in-between offer, but it has its own countdown: the hold is
        // released, both box pop-ups go down and the next box is 260 s away.
        manager->Coins100Inbetween();
        admob->adIsLoadingRewardbox = false;
        HidePopup(&RestaurantManager::rewardLoadingBox);
        HidePopup(&RestaurantManager::Rewardbox);
        admob->rewardbox = Admob::RewardboxAfterReward;
    } else if (rewardType == "charreward") {
        if (selection_char* screen = selection_char::Instance()) {
            screen->Get_Buttn();
        } else {
            engine::Log::Warning(
                "HomeScreen: the character reward was earned with no character screen; "
                "nothing granted.");
        }
    }
    engine::Log::Info("Rewarded ad received reward");
    // The pacing restarts for any reward event, even one that could not be paid: the next offer is
    // 300 s away and the next timed interstitial 120 s.
    if (admob) {
        // The countdowns go far back: their last-seconds warnings would stay up until then.
        HidePopup(&RestaurantManager::loadingnumber);
        HidePopup(&RestaurantManager::Loadingbeforreward);
        // CloseOnReward watches this flag and closes the offer pop-up once it is false.
        admob->adIsLoadingReward = false;
        admob->Rewardtimer = Admob::RewardtimerAfterReward;
        admob->timer = Admob::TimerAfterReward;
    }
}

}  // namespace game
