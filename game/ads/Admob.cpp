/*
 * Each kind of advert has one slot, a shared pointer that is empty until the SDK's load callback
 * fills it and that the show and destroy calls work on. Loading an interstitial or rewarded advert
 * first destroys the one in its slot, so a show between request and callback finds nothing to
 * show. The rewarded path adds two routines that race to show the advert, one started by the load
 * and one by the time-out, and pays only when the advert closes. Callbacks reach the service
 * through a reference they check, since it may be gone when they fire.
 */
#include "game/ads/Admob.h"

#include <string>

#include "engine/ads/AdConfig.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "game/ads/ADs_Handler.h"
#include "game/core/RestaurantManager.h"
#include "game/ui/selection_char.h"

namespace game {

// Registration goes by the class name, so content can create this component without any code here
// constructing it.
STACKSERVE_REGISTER_COMPONENT(Admob);

namespace {

using engine::ads::AdError;
using engine::ads::AdValue;

constexpr float FirstLoadDelay = 0.2f;  // seconds from a rewarded load to its show
constexpr float FeedbackSeconds = 1.5f;

// The pop-ups belong to whichever restaurant runs now: asked for each time, since this
// service outlives every restaurant scene.
void SetPopup(engine::ObjectRef RestaurantManager::*popup, bool shown) {
    // Two things may be absent: a running restaurant and the object behind the reference. Either
    // makes the call do nothing, so callers need no checks of their own. The member pointer lets
    // one helper serve every pop-up field of the manager.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        if (engine::SceneObject* object = (manager->*popup).Get()) {
            object->SetActive(shown);
        }
    }
}

// The flag goes up before the caller knows whether an advert is ready. A request that ends up
// showing nothing therefore still makes the next counted resume skip its app-open advert.
void MarkShowRequested() {
    if (ADs_Handler::instance) {
        ADs_Handler::instance->interstitialad = true;
    }
}

// Response info is optional; a missing one turns into empty text, so the log lines can be joined
// without a check.
std::string TextOf(const std::optional<std::string>& text) {
    return text.value_or("");
}

// The amount is printed just as the network delivers it, with no scaling to whole currency units.
std::string PaidLine(const char* what, const AdValue& value) {
    return std::string(what) + " paid " + std::to_string(value.value) + " " + value.currencyCode +
           ".";
}

// Shared by the interstitials and the rewarded advert. An empty slot or an advert without response
// info logs nothing.
template <class Ad>
void LogResponse(const std::shared_ptr<Ad>& ad) {
    if (ad) {
        if (std::optional<std::string> info = ad->GetResponseInfo()) {
            engine::Log::Info(*info);
        }
    }
}

}  // namespace

// Only these four values come from content. The three hold flags are not declared, so they start
// from the false given in the class.
void Admob::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("rewardType", rewardType);
    fields.Field("timer", timer);
    fields.Field("Rewardtimer", Rewardtimer);
    fields.Field("rewardbox", rewardbox);
}

void Admob::Awake() {
    // Set here and not in Start, because ADs_Handler::Start already looks for the instance to load
    // the start-up interstitial.
    instance = this;
}

void Admob::Start() {
    if (engine::ads::PrimaryAdSdk* sdk = Sdk()) {
        // The handlers in this file switch scene objects, start routines and write members without
        // a lock, so they have to run on the main thread. This is asked for before Initialize so
        // that it holds from the first event on.
        sdk->SetRaiseAdEventsOnMainThread(true);
        sdk->Initialize([] {});
    }
}

void Admob::OnDestroy() {
    // If a newer component has already taken over the pointer, the end of the older one must leave
    // it alone.
    if (instance == this) {
        instance = nullptr;
    }
}

engine::ads::PrimaryAdSdk* Admob::Sdk() {
    // The SDK is looked up on each call and not cached. The load paths come through here, while
    // the show, hide and destroy paths work on held objects and need no SDK.
    engine::ads::PrimaryAdSdk* sdk = engine::ads::GetPrimaryAdSdk();
    if (!sdk && !warnedNoSdk) {
        warnedNoSdk = true;
        engine::Log::Warning(
            "Admob: no primary ad network is installed, so there is no banner, start-up, "
            "in-game or rewarded advert from it this run; the game plays on without them.");
    }
    return sdk;
}

// ---- Banner ---------------------------------------------------------------------------------

void Admob::CreateBannerView() {
    engine::ads::PrimaryAdSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    engine::Log::Info("Creating banner view.");
    // Load_BannerAd only comes here with an empty slot, so this matters for direct callers:
    // overwriting the pointer would lose the old view without telling the SDK to remove it.
    if (_bannerView) {
        Destroy_BannerAd();
    }
    _bannerView = sdk->CreateBannerView(engine::ads::GetAdConfig().bannerUnitId,
                                        engine::ads::BannerSize::AnchoredAdaptiveFullWidth,
                                        engine::ads::BannerPosition::Bottom);
    // The SDK may return no view. The slot then stays empty, and the other banner methods do
    // nothing until a later load tries again.
    if (_bannerView) {
        AttachBannerHandlers(*_bannerView);
    }
    engine::Log::Info("Banner view created.");
}

void Admob::AttachBannerHandlers(engine::ads::BannerView& view) {
    engine::Ref<Admob> self = this;
    view.OnBannerAdLoaded.Subscribe(*this, [self] {
        if (Admob* admob = self.Get()) {
            // The view is fetched from the service when the event fires. Capturing its shared
            // pointer instead would let the view's own handler keep the view alive. The local copy
            // holds it for the length of the log line.
            const std::shared_ptr<engine::ads::BannerView> held = admob->_bannerView;
            engine::Log::Info("Banner view loaded an ad with response : " +
                              (held ? TextOf(held->GetResponseInfo()) : std::string()));
        }
    });
    view.OnBannerAdLoadFailed.Subscribe(*this, [](AdError error) {
        engine::Log::Error("Banner view failed to load an ad with error : " + error.message);
    });
    view.OnAdPaid.Subscribe(
        *this, [](AdValue value) { engine::Log::Info(PaidLine("Banner view", value)); });
    view.OnAdImpressionRecorded.Subscribe(
        *this, [] { engine::Log::Info("Banner view recorded an impression."); });
    view.OnAdClicked.Subscribe(*this, [] { engine::Log::Info("Banner view was clicked."); });
    view.OnAdFullScreenContentOpened.Subscribe(
        *this, [] { engine::Log::Info("Banner view full screen content opened."); });
    view.OnAdFullScreenContentClosed.Subscribe(
        *this, [] { engine::Log::Info("Banner view full screen content closed."); });
}

void Admob::Load_BannerAd() {
    if (!Sdk()) {
        return;
    }
    // The view is made on first use and reused by later loads, so its handlers are attached once
    // per view and events are not logged twice.
    if (!_bannerView) {
        CreateBannerView();
    }
    engine::Log::Info("Loading banner ad.");
    if (_bannerView) {
        _bannerView->LoadAd(engine::ads::AdRequest{});
    }
}

void Admob::Show_BannerAd() {
    if (_bannerView) {
        engine::Log::Info("Showing banner view.");
        _bannerView->Show();
    }
}

// Hiding keeps the view and its advert, so Show_BannerAd can bring it back without a new load.
// After Destroy_BannerAd only another load makes a banner appear.
void Admob::Hide_BannerAd() {
    if (_bannerView) {
        engine::Log::Info("Hiding banner view.");
        _bannerView->Hide();
    }
}

void Admob::Destroy_BannerAd() {
    if (_bannerView) {
        engine::Log::Info("Destroying banner view.");
        // Resetting the pointer only gives up this service's share of the view; Destroy is what
        // tells the SDK to take it down.
        _bannerView->Destroy();
        _bannerView.reset();
    }
}

void Admob::LogResponse_BannerInfo() {
    if (_bannerView) {
        if (std::optional<std::string> info = _bannerView->GetResponseInfo()) {
            engine::Log::Info(*info);
        }
    }
}

// ---- Interstitials --------------------------------------------------------------------------

void Admob::LoadInterstitial(bool splash) {
    engine::ads::PrimaryAdSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    // A reference to the chosen slot, so the clean-up below empties the member itself and not a
    // copy.
    std::shared_ptr<engine::ads::InterstitialAd>& held =
        splash ? _interstitialAdSplash : _interstitialAd1;
    if (held) {
        engine::Log::Info("Destroying interstitial ad.");
        held->Destroy();
        held.reset();
    }
    engine::Log::Info("Loading interstitial ad.1");
    const engine::ads::AdConfig& config = engine::ads::GetAdConfig();
    engine::Ref<Admob> self = this;
    sdk->LoadInterstitialAd(
        splash ? config.interstitialUnitIdSplash : config.interstitialUnitId1,
        engine::ads::AdRequest{},
        [self, splash](std::shared_ptr<engine::ads::InterstitialAd> ad,
                       std::optional<AdError> error) {
            Admob* admob = self.Get();
            if (!admob) {
                return;
            }
            // A failed load leaves the slot empty and is not retried here; the next load call
            // starts afresh.
            if (error) {
                engine::Log::Error("Interstitial ad failed to load an ad with error : " +
                                   error->message);
                return;
            }
            if (!ad) {
                engine::Log::Error(
                    "Unexpected error: Interstitial load event fired with null ad and null "
                    "error.");
                return;
            }
            // The callback runs after LoadInterstitial has returned, so it picks the slot again
            // from its own copy of splash.
            engine::Log::Info("Interstitial ad loaded with response : " +
                              TextOf(ad->GetResponseInfo()));
            (splash ? admob->_interstitialAdSplash : admob->_interstitialAd1) = ad;
            admob->AttachInterstitialHandlers(*ad, splash);
        });
}

void Admob::AttachInterstitialHandlers(engine::ads::InterstitialAd& ad, bool splash) {
    ad.OnAdPaid.Subscribe(
        *this, [](AdValue value) { engine::Log::Info(PaidLine("Interstitial ad", value)); });
    ad.OnAdImpressionRecorded.Subscribe(
        *this, [] { engine::Log::Info("Interstitial ad recorded an impression."); });
    ad.OnAdClicked.Subscribe(*this, [] { engine::Log::Info("Interstitial ad was clicked."); });
    ad.OnAdFullScreenContentOpened.Subscribe(
        *this, [] { engine::Log::Info("Interstitial ad full screen content opened."); });
    ad.OnAdFullScreenContentClosed.Subscribe(*this, [splash] {
        // Only the in-game interstitial belongs to the timed pacing: its close takes down the
        // countdown warning and restarts the restaurant's timer. The start-up one just logs.
        if (!splash) {
            SetPopup(&RestaurantManager::loadingnumber, false);
            if (RestaurantManager* manager = RestaurantManager::Instance()) {
                manager->ResetTimer();
            }
        }
        engine::Log::Info("Interstitial ad full screen content closed.");
    });
    // No hold flag needs releasing here, as Show_InterstitialAd1 clears adIsLoading itself right
    // after asking for the show.
    ad.OnAdFullScreenContentFailed.Subscribe(*this, [](AdError error) {
        engine::Log::Error("Interstitial ad failed to open full screen content with error : " +
                           error.message);
    });
}

void Admob::Load_Interstitial_Ad1() {
    LoadInterstitial(false);
}

void Admob::Show_InterstitialAd1() {
    MarkShowRequested();
    SetPopup(&RestaurantManager::loadingPopup, false);
    if (_interstitialAd1 && _interstitialAd1->CanShowAd()) {
        engine::Log::Info("Showing interstitial ad1.");
        _interstitialAd1->Show();
    }
    // Released even when no advert was ready. Without a show there is no close event, and the
    // interstitial countdown would stay held.
    adIsLoading = false;
}

void Admob::Destroy_InterstitialAd1() {
    if (_interstitialAd1) {
        engine::Log::Info("Destroying interstitial ad.");
        _interstitialAd1->Destroy();
        _interstitialAd1.reset();
    }
}

void Admob::LogResponse_InterstitialAdInfo1() {
    LogResponse(_interstitialAd1);
}

void Admob::Load_Interstitial_AdSplash() {
    LoadInterstitial(true);
}

// Outside the pacing: unlike interstitial 1 it touches neither the loading pop-up nor adIsLoading.
void Admob::Show_InterstitialAdSplash() {
    MarkShowRequested();
    if (_interstitialAdSplash && _interstitialAdSplash->CanShowAd()) {
        engine::Log::Info("Showing interstitial ad1.");
        _interstitialAdSplash->Show();
    }
}

void Admob::Destroy_InterstitialAdSplash() {
    if (_interstitialAdSplash) {
        engine::Log::Info("Destroying interstitial ad.");
        _interstitialAdSplash->Destroy();
        _interstitialAdSplash.reset();
    }
}

void Admob::LogResponse_InterstitialAdInfoSplash() {
    LogResponse(_interstitialAdSplash);
}

// ---- Rewarded -------------------------------------------------------------------------------

void Admob::Show_RewardAd() {
    MarkShowRequested();
    // Offline, nothing is loaded and the loading pop-up is not raised, so no time-out is needed to
    // take it down.
    if (!engine::IsNetworkReachable()) {
        StartRoutine(FeedbackGap());
        return;
    }
    SetPopup(&RestaurantManager::loadingPopup, true);
    Load_RewardAd();
    // Load_RewardAd gives no result back: with no SDK or a failed load it just ends. This routine
    // is therefore started regardless, as it is what takes the loading pop-up down in those cases.
    StartRoutine(secondload(RewardedTimeout));
}

void Admob::Load_RewardAd() {
    engine::ads::PrimaryAdSdk* sdk = Sdk();
    if (!sdk) {
        return;
    }
    if (_rewardedAd) {
        engine::Log::Info("Destroying rewarded ad.");
        _rewardedAd->Destroy();
        _rewardedAd.reset();
    }
    // The flag describes the held advert, and that one has just been let go.
    rewardedOnScreen = false;
    engine::Log::Info("Loading rewarded ad.");
    engine::Ref<Admob> self = this;
    sdk->LoadRewardedAd(
        engine::ads::GetAdConfig().rewardedUnitId, engine::ads::AdRequest{},
        [self](std::shared_ptr<engine::ads::RewardedAd> ad, std::optional<AdError> error) {
            Admob* admob = self.Get();
            if (!admob) {
                return;
            }
            if (error) {
                engine::Log::Error("Rewarded ad failed to load an ad with error : " +
                                   error->message);
                return;
            }
            if (!ad) {
                engine::Log::Error(
                    "Unexpected error: Rewarded load event fired with null ad and null error.");
                return;
            }
            engine::Log::Info("Rewarded ad loaded with response : " +
                              TextOf(ad->GetResponseInfo()));
            // The slot is filled before the routine and the handlers, since firstload reads it and
            // the handlers compare their advert with it.
            admob->_rewardedAd = ad;
            // firstload waits before it touches the advert, so the handlers attached on the next
            // line are in place by the time it shows.
            admob->StartRoutine(admob->firstload(FirstLoadDelay));
            admob->AttachRewardedHandlers(*ad);
        });
}

// Callers must have checked that an advert is held and can show; the pointer is used here without
// a test.
void Admob::ShowHeldRewarded(const char* logLine) {
    engine::Ref<Admob> self = this;
    // Both flags are set before Show, so a callback that arrives during the call is not
    // overwritten. Clearing rewardEarned also stops a leftover from an earlier advert from paying
    // for this one.
    rewardedOnScreen = true;
    rewardEarned = false;
    // The callback only notes that the reward was earned. The network's reward amount is ignored:
    // what is paid depends on rewardType, read when the advert closes.
    _rewardedAd->Show([self](engine::ads::AdReward) {
        if (Admob* admob = self.Get()) {
            admob->rewardEarned = true;
            admob->StartRoutine(admob->FeedbackGap1());
        }
    });
    engine::Log::Info(logLine);
}

// For a load that finishes 3 s after the request, this shows the advert at 3.2 s. For one that
// finishes at 19.7 s, secondload shows it at 19.8 s, and this routine finds at 19.9 s that it can
// no longer show.
engine::Routine Admob::firstload(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    // The time-out may have shown it already; showing it twice only fails.
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        ShowHeldRewarded("firstload rewad");
    }
}

engine::Routine Admob::secondload(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    SetPopup(&RestaurantManager::loadingPopup, false);
    // A load that finishes after this point still gets its show from firstload, only without the
    // loading pop-up.
    if (!_rewardedAd) {
        co_return;  // the load failed or is still on its way
    }
    if (_rewardedAd->CanShowAd()) {
        ShowHeldRewarded("secondload rewad");
    } else if (!rewardedOnScreen) {
        // Used and closed: let it go. One still on screen stays, its close grants the reward.
        _rewardedAd->Destroy();
        _rewardedAd.reset();
    }
}

engine::Routine Admob::FeedbackGap() {
    co_await engine::WaitForSeconds(FeedbackSeconds);
}

engine::Routine Admob::FeedbackGap1() {
    co_await engine::WaitForSeconds(FeedbackSeconds);
}

void Admob::AttachRewardedHandlers(engine::ads::RewardedAd& ad) {
    engine::Ref<Admob> self = this;
    // Events of an advert this service no longer holds say nothing about the held one.
    const engine::ads::RewardedAd* raw = &ad;
    // Only the address is compared and raw is never dereferenced, so the check works even after
    // that advert is gone. A true result also proves that the service is alive, which is why the
    // handlers below use self directly after it.
    auto isHeld = [self, raw] {
        Admob* admob = self.Get();
        return admob && admob->_rewardedAd.get() == raw;
    };
    ad.OnAdPaid.Subscribe(*this,
                          [](AdValue value) { engine::Log::Info(PaidLine("Rewarded ad", value)); });
    ad.OnAdImpressionRecorded.Subscribe(
        *this, [] { engine::Log::Info("Rewarded ad recorded an impression."); });
    ad.OnAdClicked.Subscribe(*this, [] { engine::Log::Info("Rewarded ad was clicked."); });
    ad.OnAdFullScreenContentOpened.Subscribe(*this, [self, isHeld] {
        if (isHeld()) {
            self->rewardedOnScreen = true;
        }
        engine::Log::Info("Rewarded ad full screen content opened.");
    });
    ad.OnAdFullScreenContentClosed.Subscribe(*this, [self, isHeld] {
        Admob* admob = self.Get();
        if (!admob) {
            return;
        }
        if (isHeld()) {
            admob->rewardedOnScreen = false;
        }
        // From here on the handler acts for whichever advert closed, held or not; only the
        // on-screen flag above is tied to the held one.
        SetPopup(&RestaurantManager::loadingPopup, false);
        SetPopup(&RestaurantManager::loadingPopupreward, false);
        // The countdowns go far back: their last-seconds warnings would stay up until then.
        SetPopup(&RestaurantManager::loadingnumber, false);
        SetPopup(&RestaurantManager::Loadingbeforreward, false);
        // Closed before its end, it earned nothing: no reward for an advert not watched.
        if (admob->rewardEarned) {
            // Cleared before the grant, so one viewing pays once.
            admob->rewardEarned = false;
            admob->RewardAfterWatchAd();
        } else {
            engine::Log::Info("Rewarded ad closed before its end; nothing granted.");
        }
        // The countdowns restart on every close, whether or not a reward was paid: 260 s to the
        // next box, 300 s to the next offer and 120 s to the next timed interstitial.
        admob->rewardbox = Admob::RewardboxAfterReward;
        admob->Rewardtimer = Admob::RewardtimerAfterReward;
        // Releasing this hold is also what makes CloseOnReward take the offer pop-up down on its
        // next update.
        admob->adIsLoadingReward = false;
        admob->timer = Admob::TimerAfterReward;
        engine::Log::Info("Rewarded ad full screen content closed.");
    });
    ad.OnAdFullScreenContentFailed.Subscribe(*this, [self, isHeld](AdError error) {
        // With the flag down, a secondload that is still waiting may destroy the advert, as no
        // close will come to pay for it.
        if (isHeld()) {
            self->rewardedOnScreen = false;
        }
        engine::Log::Error("Rewarded ad failed to open full screen content with error : " +
                           error.message);
    });
}

void Admob::Destroy_RewardAd() {
    if (_rewardedAd) {
        engine::Log::Info("Destroying rewarded ad.");
        _rewardedAd->Destroy();
        _rewardedAd.reset();
    }
    // Outside the check, so the flag is down whenever the slot is empty.
    rewardedOnScreen = false;
}

void Admob::LogResponse_RewardAdInfo() {
    LogResponse(_rewardedAd);
}

void Admob::RewardAfterWatchAd() {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (rewardType == "popreward" || rewardType == "Inbetweenreward") {
        // Time returns to normal speed before the manager is checked, so the game does not stay
        // slowed or stopped when nothing can be granted.
        engine::Time::SetTimeScale(1.0f);
        if (!manager) {
            engine::Log::Warning("Admob: the reward \"" + rewardType +
                                 "\" was earned with no restaurant running; nothing granted.");
        } else if (rewardType == "popreward") {
            manager->Coins100();
        } else {
            manager->Coins100Inbetween();
        }
    } else if (rewardType == "charreward") {
        engine::Time::SetTimeScale(1.0f);
        // The character reward goes through the selection screen and needs no restaurant, so the
        // manager is not checked on this branch.
        if (selection_char* screen = selection_char::Instance()) {
            screen->Get_Buttn();
        } else {
            engine::Log::Warning(
                "Admob: the character reward was earned with no character screen; nothing "
                "granted.");
        }
    }
}

}  // namespace game
