// The ad mediation service's SDK as the game sees it: an SDK key, initialisation, and
// interstitial and rewarded adverts loaded, checked and shown by ad unit id, with their events.
// Like the primary SDK it is an interface; the implementation is installed with
// InstallMediationSdk, and events arrive at the frame's ad-event step.
#pragma once

#include <string>
#include <string_view>

#include "engine/ads/AdTypes.h"
#include "engine/core/Event.h"

namespace engine::ads {

// The mediation service's error codes; each prints as its name (MediationErrorName).
enum class MediationErrorCode {
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
};
std::string_view MediationErrorName(MediationErrorCode code);  // "NoFill", ...

struct MediationAdInfo {
    std::string adUnitId;
    std::string networkName;
    double revenue = 0.0;  // in the currency's units, as the service reports it
};

struct MediationErrorInfo {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
};

// Every event passes the ad unit id it is about.
struct MediationInterstitialEvents {
    Event<std::string, MediationAdInfo> OnAdLoadedEvent;
    Event<std::string, MediationErrorInfo> OnAdLoadFailedEvent;
    Event<std::string, MediationErrorInfo, MediationAdInfo> OnAdDisplayFailedEvent;
    Event<std::string, MediationAdInfo> OnAdHiddenEvent;
    Event<std::string, MediationAdInfo> OnAdRevenuePaidEvent;
};

struct MediationRewardedEvents {
    Event<std::string, MediationAdInfo> OnAdLoadedEvent;
    Event<std::string, MediationErrorInfo> OnAdLoadFailedEvent;
    Event<std::string, MediationErrorInfo, MediationAdInfo> OnAdDisplayFailedEvent;
    Event<std::string, MediationAdInfo> OnAdDisplayedEvent;
    Event<std::string, MediationAdInfo> OnAdClickedEvent;
    Event<std::string, MediationAdInfo> OnAdHiddenEvent;
    // Raised only when the viewer earned the reward, before the hidden event.
    Event<std::string, AdReward, MediationAdInfo> OnAdReceivedRewardEvent;
    Event<std::string, MediationAdInfo> OnAdRevenuePaidEvent;
};

class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    Event<> OnSdkInitializedEvent;  // once, when initialisation completes
    MediationInterstitialEvents Interstitial;
    MediationRewardedEvents Rewarded;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Adverts may be requested right away, before initialisation completes.
    virtual void InitializeSdk() = 0;

    // A load ends in exactly one loaded or load-failed event; a shown advert ends in a hidden
    // or display-failed event.
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

// The installed SDK; nullptr when none is. Not owned, as with the primary SDK.
MediationSdk* GetMediationSdk();
void InstallMediationSdk(MediationSdk* sdk);

}  // namespace engine::ads
