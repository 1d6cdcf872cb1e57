// The primary ad network's SDK as the game sees it: initialisation, a banner view, and
// interstitial, rewarded and app-open adverts with load callbacks and per-advert events.
// The game talks only to this interface; what sits behind it (our simulated network, a test
// double, or on a phone a bridge to the real SDK) is installed with InstallPrimaryAdSdk.
//
// Events are raised on the main thread at the frame's ad-event step, never inside the call
// that caused them. Handlers are subscribed with an owner, so a handler of a destroyed
// behaviour is skipped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/AdTypes.h"
#include "engine/core/Event.h"

namespace engine::ads {

// Events every full-screen advert raises (interstitial, rewarded, app-open).
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    Event<AdValue> OnAdPaid;
    Event<> OnAdImpressionRecorded;
    Event<> OnAdClicked;
    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<AdError> OnAdFullScreenContentFailed;

    // False once the advert has been shown, has expired or was destroyed.
    virtual bool CanShowAd() const = 0;
    // Releases the advert; it can no longer be shown and raises no more events.
    virtual void Destroy() = 0;
    // The network's description of the response that filled this advert; empty when none.
    virtual std::optional<std::string> GetResponseInfo() const = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // `earned` runs (at the ad-event step) only when the viewer watched to the end.
    virtual void Show(std::function<void(AdReward)> earned) = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

// The banner strip. It shows once loaded, until hidden or destroyed.
class BannerView {
public:
    virtual ~BannerView() = default;

    Event<> OnBannerAdLoaded;
    Event<AdError> OnBannerAdLoadFailed;
    Event<AdValue> OnAdPaid;
    Event<> OnAdImpressionRecorded;
    Event<> OnAdClicked;
    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual std::optional<std::string> GetResponseInfo() const = 0;
};

// A load ends in exactly one callback: an advert, or an error. (A broken SDK might report
// neither; the game logs that case.)
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class PrimaryAdSdk {
public:
    virtual ~PrimaryAdSdk() = default;

    // Events are always delivered at the frame's ad-event step; the flag is kept for the
    // real SDK's bridge, which needs it.
    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    // `done` runs once initialisation completes. Adverts may be loaded before that.
    virtual void Initialize(std::function<void()> done) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId,
                                                         BannerSize size,
                                                         BannerPosition position) = 0;
    virtual void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    AdLoadCallback<InterstitialAd> callback) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                                AdLoadCallback<RewardedAd> callback) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                               const AdRequest& request, AdLoadCallback<AppOpenAd> callback) = 0;
};

// The installed SDK; nullptr when none is (then the game shows no adverts and says so once).
PrimaryAdSdk* GetPrimaryAdSdk();
// Not owned: the installer keeps it alive while installed, and installs nullptr before it goes.
void InstallPrimaryAdSdk(PrimaryAdSdk* sdk);

}  // namespace engine::ads
