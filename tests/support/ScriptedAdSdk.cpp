/*
 * Splits each advert request into steps that a test times itself: the game's call is recorded, the
 * test picks an outcome, the outcome is queued as a closure, and delivery runs it. Primary loads
 * keep their own callbacks, one first-in first-out line per kind, whereas mediation loads leave
 * only the latest unit id and report through shared events. Both services feed one queue, so their
 * events arrive in the order the test scripted them.
 */
#include "tests/support/ScriptedAdSdk.h"

#include <cassert>
#include <utility>

#include "engine/core/Runtime.h"

namespace testing_support {

using namespace engine::ads;

ScriptedAdSdk::ScriptedAdSdk() : alive(std::make_shared<bool>(true)) {
    InstallPrimaryAdSdk(this);
    InstallMediationSdk(this);
    // Without a runtime at this point no handler is added, even if one is created later, and the
    // test has to call Deliver itself.
    if (engine::Runtime::Exists()) {
        // The handler stays registered with the runtime and may outlive this object. The weak
        // token tells it when `this` is gone, turning it into a no-op.
        std::weak_ptr<bool> token = alive;
        engine::Runtime::Current().AddPhaseHandler(engine::FramePhase::AdEvents, [this, token] {
            if (!token.expired()) {
                Deliver();
            }
        });
    }
}

ScriptedAdSdk::~ScriptedAdSdk() {
    alive.reset();
    // A newer instance may have taken the slot since, and destroying the older one must not
    // uninstall it.
    if (GetPrimaryAdSdk() == this) {
        InstallPrimaryAdSdk(nullptr);
    }
    if (GetMediationSdk() == this) {
        InstallMediationSdk(nullptr);
    }
}

void ScriptedAdSdk::Queue(std::function<void()> event) {
    // Events still queued at destruction are dropped with the queue, so closures may capture
    // `this`.
    queue.push_back(std::move(event));
}

void ScriptedAdSdk::Deliver() {
    std::vector<std::function<void()>> due;
    // Swapping first lets an event queue more without disturbing the loop. With three events
    // queued and the first adding a fourth, this call runs three and the next call runs the
    // fourth.
    due.swap(queue);
    for (auto& event : due) {
        event();
    }
}

// Each scripted advert derives from its own instantiation of the template, so there is no common
// base holding the state and each kind needs its own cast. The pointer leads into the advert
// itself; null means an advert of another type, which the callers treat as not destroyed.
ScriptedAdState* ScriptedAdSdk::StateOf(FullScreenAd& ad) {
    if (auto* interstitial = dynamic_cast<ScriptedInterstitialAd*>(&ad)) {
        return &interstitial->state;
    }
    if (auto* rewarded = dynamic_cast<ScriptedRewardedAd*>(&ad)) {
        return &rewarded->state;
    }
    if (auto* appOpen = dynamic_cast<ScriptedAppOpenAd*>(&ad)) {
        return &appOpen->state;
    }
    return nullptr;
}

// ---- Primary network ------------------------------------------------------------------------

void ScriptedAdSdk::Initialize(std::function<void()> done) {
    ++initializeCalls;
    // An empty callback is counted but not queued, since invoking an empty std::function throws.
    if (done) {
        Queue(std::move(done));
    }
}

std::shared_ptr<BannerView> ScriptedAdSdk::CreateBannerView(const std::string&, BannerSize,
                                                            BannerPosition) {
    // The list shares ownership, so a test can still inspect a banner after the game lets go of
    // it.
    banners.push_back(std::make_shared<ScriptedBannerView>());
    return banners.back();
}

void ScriptedAdSdk::LoadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                       AdLoadCallback<InterstitialAd> callback) {
    interstitialLoads.push_back(adUnitId);
    // The load stays pending until FillInterstitial or FailInterstitial takes it; nothing
    // completes it on its own.
    pendingInterstitials.push_back({std::move(callback)});
}

void ScriptedAdSdk::LoadRewardedAd(const std::string&, const AdRequest&,
                                   AdLoadCallback<RewardedAd> callback) {
    ++rewardedLoads;
    pendingRewarded.push_back({std::move(callback)});
}

void ScriptedAdSdk::LoadAppOpenAd(const std::string&, ScreenOrientation, const AdRequest&,
                                  AdLoadCallback<AppOpenAd> callback) {
    ++appOpenLoads;
    pendingAppOpens.push_back({std::move(callback)});
}

// The caller gets the advert at once, before the game's callback has seen it, so a test can adjust
// its state ahead of delivery. With nothing pending, a debug build stops at the assert and a
// release build returns null.
template <class Scripted, class Ad>
Scripted* ScriptedAdSdk::Fill(std::deque<Pending<Ad>>& pending) {
    assert(!pending.empty() && "no load of that kind is pending");
    if (pending.empty()) {
        return nullptr;
    }
    // The callback is moved out before pop_front destroys the entry holding it.
    auto callback = std::move(pending.front().callback);
    pending.pop_front();
    auto ad = std::make_shared<Scripted>();
    // This reference keeps the advert alive as long as the SDK, so the returned pointer and the
    // references captured by Open, Close and Reward stay valid after the game drops its own.
    ads.push_back(ad);
    Queue([callback, ad] { callback(ad, std::nullopt); });
    return ad.get();
}

// Takes from the same line as Fill: with two loads pending, Fail then Fill gives the first an
// error and the second an advert, and their callbacks run in that order.
template <class Ad>
void ScriptedAdSdk::Fail(std::deque<Pending<Ad>>& pending, AdError error) {
    assert(!pending.empty() && "no load of that kind is pending");
    if (pending.empty()) {
        return;
    }
    auto callback = std::move(pending.front().callback);
    pending.pop_front();
    Queue([callback, error] { callback(nullptr, error); });
}

ScriptedInterstitialAd* ScriptedAdSdk::FillInterstitial() {
    return Fill<ScriptedInterstitialAd>(pendingInterstitials);
}
void ScriptedAdSdk::FailInterstitial(AdError error) {
    Fail(pendingInterstitials, std::move(error));
}
ScriptedRewardedAd* ScriptedAdSdk::FillRewarded() {
    return Fill<ScriptedRewardedAd>(pendingRewarded);
}
void ScriptedAdSdk::FailRewarded(AdError error) {
    Fail(pendingRewarded, std::move(error));
}
ScriptedAppOpenAd* ScriptedAdSdk::FillAppOpen() {
    return Fill<ScriptedAppOpenAd>(pendingAppOpens);
}
void ScriptedAdSdk::FailAppOpen(AdError error) {
    Fail(pendingAppOpens, std::move(error));
}

// A destroyed advert raises nothing more, as the interface promises.
void ScriptedAdSdk::Open(FullScreenAd& ad) {
    ScriptedAdState* state = StateOf(ad);
    // The destroyed flag is read at delivery, so an advert destroyed after this call, even by an
    // earlier event of the same delivery, stays silent.
    Queue([&ad, state] {
        if (!state || !state->destroyed) {
            ad.OnAdFullScreenContentOpened.Invoke();
        }
    });
}

void ScriptedAdSdk::Close(FullScreenAd& ad) {
    ScriptedAdState* state = StateOf(ad);
    Queue([&ad, state] {
        if (!state || !state->destroyed) {
            ad.OnAdFullScreenContentClosed.Invoke();
        }
    });
}

void ScriptedAdSdk::FailToShow(FullScreenAd& ad, AdError error) {
    ScriptedAdState* state = StateOf(ad);
    // The error is captured by value because the parameter is gone by the time the event runs.
    Queue([&ad, state, error] {
        if (!state || !state->destroyed) {
            ad.OnAdFullScreenContentFailed.Invoke(error);
        }
    });
}

void ScriptedAdSdk::Reward(ScriptedRewardedAd& ad) {
    Queue([&ad] {
        // Only an accepted Show sets `earned`, so without one by delivery time the reward is
        // dropped. It is not cleared afterwards: two Reward calls grant twice.
        if (ad.earned && !ad.state.destroyed) {
            ad.earned(AdReward{"coins", 100});
        }
    });
}

// ---- Mediation service ------------------------------------------------------------------------

namespace {
MediationAdInfo InfoFor(const std::string& unit) {
    return MediationAdInfo{unit, "Scripted", 0.01};
}
}  // namespace

void ScriptedAdSdk::CompleteMediationInitialization() {
    // InitializeSdk only counts its calls, so the game hears that mediation is up only after a
    // test calls this.
    Queue([this] { OnSdkInitializedEvent.Invoke(); });
}

void ScriptedAdSdk::LoadInterstitial(const std::string& adUnitId) {
    ++mediationInterstitialLoads;
    // A later load replaces the unit: after loads for "a" and then "b", the scripted outcome names
    // "b".
    mediationInterstitialUnit = adUnitId;
}

void ScriptedAdSdk::ShowInterstitial(const std::string&) {
    ++mediationInterstitialShows;
    // Readiness drops at once, not at delivery, and no event follows until a test queues a hide or
    // a display failure.
    interstitialReady = false;
}

// This one-argument overload belongs to mediation; the primary network's LoadRewardedAd also takes
// a request and a callback.
void ScriptedAdSdk::LoadRewardedAd(const std::string& adUnitId) {
    ++mediationRewardedLoads;
    mediationRewardedUnit = adUnitId;
}

void ScriptedAdSdk::ShowRewardedAd(const std::string&) {
    ++mediationRewardedShows;
    rewardedReady = false;
}

void ScriptedAdSdk::LoadMediationInterstitial() {
    Queue([this] {
        // Set before the event, so a listener that asks IsInterstitialReady, or shows the advert
        // right away, finds it ready.
        interstitialReady = true;
        Interstitial.OnAdLoadedEvent.Invoke(mediationInterstitialUnit,
                                            InfoFor(mediationInterstitialUnit));
    });
}

void ScriptedAdSdk::FailMediationInterstitialLoad(MediationErrorCode code) {
    // The ready flag is left as it was: a failed load does not withdraw an advert that had already
    // loaded.
    Queue([this, code] {
        Interstitial.OnAdLoadFailedEvent.Invoke(mediationInterstitialUnit,
                                                MediationErrorInfo{code, "scripted failure"});
    });
}

void ScriptedAdSdk::LoadMediationRewarded() {
    Queue([this] {
        rewardedReady = true;
        Rewarded.OnAdLoadedEvent.Invoke(mediationRewardedUnit, InfoFor(mediationRewardedUnit));
    });
}

void ScriptedAdSdk::FailMediationRewardedLoad(MediationErrorCode code) {
    Queue([this, code] {
        Rewarded.OnAdLoadFailedEvent.Invoke(mediationRewardedUnit,
                                            MediationErrorInfo{code, "scripted failure"});
    });
}

void ScriptedAdSdk::HideMediationInterstitial() {
    Queue([this] {
        Interstitial.OnAdHiddenEvent.Invoke(mediationInterstitialUnit,
                                            InfoFor(mediationInterstitialUnit));
    });
}

void ScriptedAdSdk::FailMediationInterstitialDisplay(MediationErrorCode code) {
    Queue([this, code] {
        // The unit is read at delivery, so a load made after queuing changes the id reported here.
        Interstitial.OnAdDisplayFailedEvent.Invoke(mediationInterstitialUnit,
                                                   MediationErrorInfo{code, "scripted failure"},
                                                   InfoFor(mediationInterstitialUnit));
    });
}

void ScriptedAdSdk::RewardMediationRewarded() {
    // Queue this before HideMediationRewarded to have the reward arrive first. Unlike the primary
    // Reward, it does not depend on an earlier show.
    Queue([this] {
        Rewarded.OnAdReceivedRewardEvent.Invoke(mediationRewardedUnit, AdReward{"coins", 100},
                                                InfoFor(mediationRewardedUnit));
    });
}

void ScriptedAdSdk::HideMediationRewarded() {
    // Used without RewardMediationRewarded, this plays an advert that closed with no reward
    // earned.
    Queue([this] {
        Rewarded.OnAdHiddenEvent.Invoke(mediationRewardedUnit, InfoFor(mediationRewardedUnit));
    });
}

void ScriptedAdSdk::FailMediationRewardedDisplay(MediationErrorCode code) {
    Queue([this, code] {
        Rewarded.OnAdDisplayFailedEvent.Invoke(mediationRewardedUnit,
                                               MediationErrorInfo{code, "scripted failure"},
                                               InfoFor(mediationRewardedUnit));
    });
}

}  // namespace testing_support
