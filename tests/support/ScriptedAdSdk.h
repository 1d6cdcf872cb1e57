// A test double of both advertising SDKs. It records every load and show, and lets a test
// decide how each ends: a load completes with an advert or an error; a shown advert opens,
// closes, fails or grants its reward. Like the real networks it queues the events and raises
// them later: at Deliver(), which also runs at the runtime's ad-event step when a runtime
// exists at construction. It installs itself as both SDKs on construction and uninstalls on
// destruction.
//
//     ScriptedAdSdk sdk;
//     ... the game asks for a rewarded advert ...
//     auto* ad = sdk.FillRewarded();   // the oldest pending load gets an advert
//     StepFrames(1);                   // the load callback runs at the ad-event step
//     sdk.Open(*ad); sdk.Reward(*ad); sdk.Close(*ad); StepFrames(1);
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/MediationSdk.h"
#include "engine/ads/PrimaryAdSdk.h"

namespace testing_support {

// What one scripted full-screen advert of the primary network went through.
struct ScriptedAdState {
    int shows = 0;       // Show calls, even refused ones
    bool shown = false;  // a Show was accepted: it can no longer be shown
    bool destroyed = false;
    bool expired = false;  // set by a test: CanShowAd is false from then on
    std::optional<std::string> responseInfo = std::string("scripted response");
};

template <class Base>
class ScriptedFullScreenAd : public Base {
public:
    ScriptedAdState state;
    bool CanShowAd() const override { return !state.shown && !state.destroyed && !state.expired; }
    void Destroy() override { state.destroyed = true; }
    std::optional<std::string> GetResponseInfo() const override { return state.responseInfo; }

protected:
    void RecordShow() {
        ++state.shows;
        if (CanShowAd()) {
            state.shown = true;
        }
    }
};

class ScriptedInterstitialAd : public ScriptedFullScreenAd<engine::ads::InterstitialAd> {
public:
    void Show() override { RecordShow(); }
};

class ScriptedAppOpenAd : public ScriptedFullScreenAd<engine::ads::AppOpenAd> {
public:
    void Show() override { RecordShow(); }
};

class ScriptedRewardedAd : public ScriptedFullScreenAd<engine::ads::RewardedAd> {
public:
    std::function<void(engine::ads::AdReward)> earned;  // from the last accepted Show
    void Show(std::function<void(engine::ads::AdReward)> onEarned) override {
        const bool accepted = CanShowAd();
        RecordShow();
        if (accepted) {
            earned = std::move(onEarned);
        }
    }
};

class ScriptedBannerView : public engine::ads::BannerView {
public:
    int loads = 0;
    bool visible = false;
    bool destroyed = false;
    void LoadAd(const engine::ads::AdRequest&) override { ++loads; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void Destroy() override { destroyed = true; }
    std::optional<std::string> GetResponseInfo() const override { return std::nullopt; }
};

class ScriptedAdSdk : public engine::ads::PrimaryAdSdk, public engine::ads::MediationSdk {
public:
    ScriptedAdSdk();
    ~ScriptedAdSdk() override;
    ScriptedAdSdk(const ScriptedAdSdk&) = delete;
    ScriptedAdSdk& operator=(const ScriptedAdSdk&) = delete;

    // Raises every queued event, in the order queued. Events queued meanwhile wait.
    void Deliver();

    // ---- Primary network ----
    int initializeCalls = 0;
    std::vector<std::shared_ptr<ScriptedBannerView>> banners;  // every view created, in order
    std::vector<std::string> interstitialLoads;                // unit id of each load asked for
    int rewardedLoads = 0;
    int appOpenLoads = 0;

    size_t PendingInterstitialLoads() const { return pendingInterstitials.size(); }
    size_t PendingRewardedLoads() const { return pendingRewarded.size(); }
    size_t PendingAppOpenLoads() const { return pendingAppOpens.size(); }
    // Complete the oldest pending load of the kind with a new advert (returned) or an error.
    ScriptedInterstitialAd* FillInterstitial();
    void FailInterstitial(engine::ads::AdError error = {3, "No fill."});
    ScriptedRewardedAd* FillRewarded();
    void FailRewarded(engine::ads::AdError error = {3, "No fill."});
    ScriptedAppOpenAd* FillAppOpen();
    void FailAppOpen(engine::ads::AdError error = {3, "No fill."});

    // Events of a shown advert of the primary network.
    void Open(engine::ads::FullScreenAd& ad);
    void Close(engine::ads::FullScreenAd& ad);
    void FailToShow(engine::ads::FullScreenAd& ad,
                    engine::ads::AdError error = {1, "Ad already shown."});
    void Reward(ScriptedRewardedAd& ad);  // the earned-reward callback of its last Show

    // ---- Mediation service ----
    std::string sdkKey;
    int initializeSdkCalls = 0;
    int mediationInterstitialLoads = 0;
    int mediationRewardedLoads = 0;
    int mediationInterstitialShows = 0;
    int mediationRewardedShows = 0;
    bool interstitialReady = false;  // set by a loaded event, cleared by a show
    bool rewardedReady = false;

    // End the latest mediation load of the kind (events queued).
    void LoadMediationInterstitial();
    void FailMediationInterstitialLoad(
        engine::ads::MediationErrorCode code = engine::ads::MediationErrorCode::NoFill);
    void LoadMediationRewarded();
    void FailMediationRewardedLoad(
        engine::ads::MediationErrorCode code = engine::ads::MediationErrorCode::NoFill);
    // End a shown mediation advert: hidden, display failed, or (rewarded) the reward first.
    void HideMediationInterstitial();
    void FailMediationInterstitialDisplay(
        engine::ads::MediationErrorCode code = engine::ads::MediationErrorCode::AdDisplayFailed);
    void RewardMediationRewarded();
    void HideMediationRewarded();
    void FailMediationRewardedDisplay(
        engine::ads::MediationErrorCode code = engine::ads::MediationErrorCode::AdDisplayFailed);
    void CompleteMediationInitialization();

    // PrimaryAdSdk
    void SetRaiseAdEventsOnMainThread(bool) override {}
    void Initialize(std::function<void()> done) override;
    std::shared_ptr<engine::ads::BannerView> CreateBannerView(
        const std::string& adUnitId, engine::ads::BannerSize size,
        engine::ads::BannerPosition position) override;
    void LoadInterstitialAd(
        const std::string& adUnitId, const engine::ads::AdRequest& request,
        engine::ads::AdLoadCallback<engine::ads::InterstitialAd> callback) override;
    void LoadRewardedAd(const std::string& adUnitId, const engine::ads::AdRequest& request,
                        engine::ads::AdLoadCallback<engine::ads::RewardedAd> callback) override;
    void LoadAppOpenAd(const std::string& adUnitId, engine::ads::ScreenOrientation orientation,
                       const engine::ads::AdRequest& request,
                       engine::ads::AdLoadCallback<engine::ads::AppOpenAd> callback) override;

    // MediationSdk
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void InitializeSdk() override { ++initializeSdkCalls; }
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void ShowRewardedAd(const std::string& adUnitId) override;

private:
    template <class Ad>
    struct Pending {
        engine::ads::AdLoadCallback<Ad> callback;
    };
    void Queue(std::function<void()> event);
    template <class Scripted, class Ad>
    Scripted* Fill(std::deque<Pending<Ad>>& pending);
    template <class Ad>
    void Fail(std::deque<Pending<Ad>>& pending, engine::ads::AdError error);
    ScriptedAdState* StateOf(engine::ads::FullScreenAd& ad);

    std::deque<Pending<engine::ads::InterstitialAd>> pendingInterstitials;
    std::deque<Pending<engine::ads::RewardedAd>> pendingRewarded;
    std::deque<Pending<engine::ads::AppOpenAd>> pendingAppOpens;
    std::vector<std::shared_ptr<engine::ads::FullScreenAd>> ads;  // every advert made
    std::string mediationInterstitialUnit;
    std::string mediationRewardedUnit;
    std::vector<std::function<void()>> queue;
    std::shared_ptr<bool> alive;  // the runtime's ad-event handler checks it
};

}  // namespace testing_support
