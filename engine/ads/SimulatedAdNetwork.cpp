/*
 * A load call draws its result at once, and a show draws any display failure and payment;
 * callbacks and events then wait in one queue that DeliverEvents empties each frame. Primary
 * adverts and banners are objects the game owns, each with its own state and a pointer back to the
 * network, while mediation adverts are just entries in two maps keyed by ad unit id. Both kinds
 * open cards through OpenCard, whose callbacks queue the reward and closing events. Objects and
 * cards check the `alive` token before they touch the network. All draws share one stream, so
 * adding or reordering one changes later results for the same seed.
 */
#include "engine/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <utility>

#include "engine/ads/BannerStrip.h"
#include "engine/platform/Network.h"

namespace engine::ads {

namespace {

// Keeps the network's stream apart from the game's, which is seeded from the same number.
constexpr uint64_t AdStreamSalt = 0xad5eed5a17ad5eedULL;
// What a filled advert pays, in micros of a dollar: a tenth of a cent to five cents.
constexpr int PaidMicrosMin = 1000;
constexpr int PaidMicrosMax = 50000;
// Used for the AdValue of primary adverts and banners; mediation events carry a bare revenue
// number with no currency.
constexpr const char* PaidCurrency = "USD";
constexpr const char* MediationSourceName = "Simulated";

// Shared by primary adverts and banners. The offline flag comes from the load's own draw, so the
// error matches the settings at request time even if they changed before delivery.
AdError LoadError(bool offline) {
    return offline ? AdError{PrimaryLoadError::NetworkError, "Network error"}
                   : AdError{PrimaryLoadError::NoFill, "No fill"};
}

}  // namespace

// --- The primary network's full-screen adverts ---------------------------------------------

template <class Interface>
class SimulatedAdNetwork::FullScreen : public Interface {
public:
    // Runs when the load's result is delivered, so the advert's age counts from then and not from
    // the request. The expiry is copied in: a later Configure does not change an advert already
    // made.
    FullScreen(SimulatedAdNetwork& network, AdKind kind, std::string response, double expiry)
        : network(&network),
          alive(network.alive),
          kind(kind),
          response(std::move(response)),
          loadedAt(network.Now()),
          expiry(expiry) {}

    bool CanShowAd() const override {
        // `alive` has to be tested first, because Expired() reads the clock through the network
        // pointer.
        return !alive.expired() && state == State::Ready && !Expired();
    }
    // Only marks the advert: a card already on screen stays up, and events still in the queue see
    // this state and skip their handlers.
    void Destroy() override { state = State::Destroyed; }
    std::optional<std::string> GetResponseInfo() const override { return response; }

    // The advert itself, for events queued past this call; set right after it is made.
    std::weak_ptr<FullScreen> self;

protected:
    // Every refusal except the silent one for a released advert is reported by a queued failure
    // event. An empty `earned` means the card carries no reward.
    void Present(std::function<void(AdReward)> earned) {
        if (alive.expired() || state == State::Destroyed) {
            return;  // a released advert does nothing, as the SDK's does
        }
        if (state == State::Shown) {
            Fail({PrimaryShowError::AdReused, "The ad has already been shown."});
            return;
        }
        if (Expired()) {
            Fail({PrimaryShowError::NotReady, "The ad has expired; load a new one."});
            return;
        }
        // Refused before the state changes, so the advert stays Ready and can be shown once the
        // other card is gone.
        if (AdOverlay::Get().IsShowing()) {
            Fail({PrimaryShowError::Internal, "Another full-screen ad is already showing."});
            return;
        }
        state = State::Shown;  // a failed display uses the advert up too
        if (network->DrawDisplayFailure()) {
            Fail({PrimaryShowError::Internal, "The ad could not be displayed."});
            return;
        }
        // The card's callbacks and the queued events hold this strong reference, so the advert
        // survives until they have run even if the game drops its own pointer at once.
        std::shared_ptr<FullScreen> ad = self.lock();
        std::function<void()> onWatched;
        if (earned) {
            onWatched = [this, ad, earned = std::move(earned)] {
                // Watching to the end only queues the reward, so the game's callback runs from the
                // event queue and not from inside the overlay. The state is tested on delivery,
                // since the game may destroy the advert in between.
                network->Queue([ad, earned] {
                    if (ad->state != State::Destroyed) {
                        earned(AdReward{"coins", 1});
                    }
                });
            };
        }
        network->OpenCard(kind, PrimaryNetworkName, std::move(onWatched), [this, ad] {
            network->Queue([ad] {
                if (ad->state != State::Destroyed) {
                    ad->OnAdFullScreenContentClosed.Invoke();
                }
            });
        });
        const AdValue paid{network->DrawPaidMicros(), PaidCurrency};
        network->Queue([ad, paid] {
            // Tested again before each event, because the handler of the one before may have
            // destroyed the advert.
            if (ad->state != State::Destroyed) {
                ad->OnAdFullScreenContentOpened.Invoke();
            }
            if (ad->state != State::Destroyed) {
                ad->OnAdImpressionRecorded.Invoke();
            }
            if (ad->state != State::Destroyed) {
                ad->OnAdPaid.Invoke(paid);
            }
        });
    }

private:
    enum class State { Ready, Shown, Destroyed };

    // The limit itself counts as expired: loaded at 10 with an expiry of 5, the advert is good at
    // 14.9 and expired at 15.
    bool Expired() const { return network->Now() - loadedAt >= expiry; }
    // Leaves the state alone; Present decides beforehand whether a failure uses the advert up.
    // Needs a live network and `self` already set.
    void Fail(AdError error) {
        network->Queue([ad = self.lock(), error] {
            if (ad->state != State::Destroyed) {
                ad->OnAdFullScreenContentFailed.Invoke(error);
            }
        });
    }

    // Valid only while `alive` has not expired.
    SimulatedAdNetwork* network;
    std::weak_ptr<bool> alive;
    AdKind kind;
    std::string response;
    double loadedAt;
    double expiry;
    State state = State::Ready;
};

class SimulatedAdNetwork::PrimaryInterstitial final : public FullScreen<InterstitialAd> {
public:
    using FullScreen::FullScreen;
    static constexpr AdKind Kind = AdKind::Interstitial;
    static double Expiry(const AdNetworkSettings& settings) { return settings.interstitialExpiry; }
    void Show() override { Present(nullptr); }
};

class SimulatedAdNetwork::PrimaryRewarded final : public FullScreen<RewardedAd> {
public:
    using FullScreen::FullScreen;
    static constexpr AdKind Kind = AdKind::Rewarded;
    static double Expiry(const AdNetworkSettings& settings) { return settings.rewardedExpiry; }
    void Show(std::function<void(AdReward)> earned) override {
        // The reward is the viewer's due even when the game passes no callback.
        if (!earned) {
            // With an empty function Present would give the card no watched callback, and OpenCard
            // would then not count the view in rewardedWatched.
            earned = [](AdReward) {};
        }
        Present(std::move(earned));
    }
};

class SimulatedAdNetwork::PrimaryAppOpen final : public FullScreen<AppOpenAd> {
public:
    using FullScreen::FullScreen;
    static constexpr AdKind Kind = AdKind::AppOpen;
    static double Expiry(const AdNetworkSettings& settings) { return settings.appOpenExpiry; }
    void Show() override { Present(nullptr); }
};

// --- The banner -----------------------------------------------------------------------------

class SimulatedAdNetwork::PrimaryBanner final : public BannerView {
public:
    PrimaryBanner(SimulatedAdNetwork& network, std::string adUnitId)
        : network(&network), alive(network.alive), adUnitId(std::move(adUnitId)) {}
    // The weak pointer in the network's list has already expired by now, so the refresh drops this
    // banner and decides the strip from the others.
    ~PrimaryBanner() override {
        // Dropped without Destroy: its strip goes with it.
        if (!alive.expired() && loaded && !destroyed) {
            network->RefreshBannerStrip();
        }
    }

    void LoadAd(const AdRequest&) override {
        if (alive.expired() || destroyed) {
            return;
        }
        const Outcome outcome = network->DrawLoad();
        // Numbers the loads so that only the newest one counts. If load 1 takes 2 seconds and load
        // 2 half a second, load 2 is delivered and load 1 is then ignored: no event, no failure
        // counted.
        const uint64_t load = ++loads;
        network->Queue(
            [banner = self.lock(), outcome, load] {
                if (banner->destroyed || load != banner->loads) {
                    return;  // released, or a newer load replaced this one
                }
                SimulatedAdNetwork& owner = *banner->network;
                if (!outcome.filled) {
                    ++owner.failedLoads;
                    banner->OnBannerAdLoadFailed.Invoke(LoadError(outcome.offline));
                    return;  // a banner that had an advert keeps it, as the SDK's does
                }
                banner->loaded = true;
                banner->response = owner.NextResponseInfo(banner->adUnitId);
                // The strip is updated before the event, so a handler already finds it on screen.
                owner.RefreshBannerStrip();
                banner->OnBannerAdLoaded.Invoke();
                // A banner loaded while hidden has no impression and no payment, and a later Show
                // does not make up for them. The test is repeated below because a handler may hide
                // or destroy the banner.
                if (!banner->destroyed && !banner->hidden) {
                    banner->OnAdImpressionRecorded.Invoke();
                }
                if (!banner->destroyed && !banner->hidden) {
                    banner->OnAdPaid.Invoke(AdValue{owner.DrawPaidMicros(), PaidCurrency});
                }
            },
            outcome.latency);
    }
    void Show() override { SetHidden(false); }
    void Hide() override { SetHidden(true); }
    void Destroy() override {
        // Set before the refresh, which asks ShowsStrip and must find this banner gone.
        destroyed = true;
        if (!alive.expired()) {
            network->RefreshBannerStrip();
        }
    }
    std::optional<std::string> GetResponseInfo() const override {
        return response.empty() ? std::nullopt : std::optional<std::string>(response);
    }

    bool ShowsStrip() const { return loaded && !hidden && !destroyed; }

    std::weak_ptr<PrimaryBanner> self;

private:
    void SetHidden(bool value) {
        if (destroyed || alive.expired()) {
            return;
        }
        // Kept even before anything has loaded: a banner hidden early stays off screen when its
        // load arrives, until Show is called.
        hidden = value;
        network->RefreshBannerStrip();
    }

    SimulatedAdNetwork* network;
    std::weak_ptr<bool> alive;
    std::string adUnitId;
    std::string response;
    uint64_t loads = 0;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
};

// --- The network ----------------------------------------------------------------------------

SimulatedAdNetwork::SimulatedAdNetwork(Runtime& runtime) : runtime(runtime) {
    // Gives a usable stream and reachability from the default settings until the run calls
    // Configure with its own seed.
    Configure(settings, 1);
    InstallPrimaryAdSdk(this);
    InstallMediationSdk(this);
    runtime.AddPhaseHandler(FramePhase::AdEvents, [this] { DeliverEvents(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // Must come first: from here on, card callbacks, adverts and banners see the token expired and
    // leave the network alone.
    alive.reset();
    // Another SDK may have been installed since, and that one must stay.
    if (GetPrimaryAdSdk() == this) {
        InstallPrimaryAdSdk(nullptr);
    }
    if (GetMediationSdk() == this) {
        InstallMediationSdk(nullptr);
    }
    // The overlay and the strip may be gone already (services go in the reverse order of
    // their making): asking for them with Get() would make new ones in a runtime being torn
    // down, and those are never freed.
    if (cardUp) {
        if (AdOverlay* overlay = runtime.FindService<AdOverlay>()) {
            overlay->Reset();  // its callbacks point at us
        }
    }
    if (BannerStrip* strip = runtime.FindService<BannerStrip>()) {
        strip->Hide();
    }
    // Undoes an offline setting, which would otherwise outlive this network.
    SetNetworkReachable(true);
}

void SimulatedAdNetwork::Configure(const AdNetworkSettings& configured, uint64_t seed) {
    settings = configured;
    // The same seed and settings replay the same draws. The queue, the mediation units and the
    // counters are not reset.
    random.Seed(seed ^ AdStreamSalt);
    SetNetworkReachable(!settings.offline);
}

void SimulatedAdNetwork::DeliverEvents() {
    const float delta = runtime.GetClock().unscaledDeltaTime;
    // Ticked before `now` moves on, so what a card queues here goes out in this same step. With
    // `now` at 10.0 and a delta of 0.5, a closing event is due at 10.0 and the step delivers up to
    // 10.5.
    AdOverlay::Get().Tick(delta);
    now += delta;
    // What is due now, in the order it fell due; what these events cause waits for the next step.
    std::vector<Pending> due;
    // Entries still waiting move to the front and the due ones to the back. The due ones leave
    // `pending` before any runs, so an event that queues another cannot disturb the loop.
    auto split = std::stable_partition(pending.begin(), pending.end(),
                                       [this](const Pending& entry) { return entry.dueAt > now; });
    std::move(split, pending.end(), std::back_inserter(due));
    pending.erase(split, pending.end());
    // Queue order is not due order, since latencies differ. Equal times fall back to the sequence
    // number, which keeps events queued together in the order they were queued.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.order < b.order;
    });
    for (Pending& entry : due) {
        entry.event();
    }
}

void SimulatedAdNetwork::Queue(std::function<void()> event, double after) {
    // A negative delay counts as zero, and zero means the next delivery: an event queued from
    // inside another waits one step even though its time has come.
    pending.push_back({now + std::max(0.0, after), sequence++, std::move(event)});
}

SimulatedAdNetwork::Outcome SimulatedAdNetwork::DrawLoad() {
    Outcome outcome;
    outcome.latency = random.Range(settings.latencyMin, settings.latencyMax);
    // Drawn offline too, so switching it leaves the rest of the stream where it was.
    const float roll = random.Value();
    outcome.offline = settings.offline;
    // A fill of 1 or more succeeds whatever the roll. With a fill of 0.8, a roll of 0.5 fills and
    // a roll of 0.9 does not.
    outcome.filled = !settings.offline && (settings.fill >= 1.0f || roll < settings.fill);
    return outcome;
}

bool SimulatedAdNetwork::DrawDisplayFailure() {
    // A rate of zero takes no draw at all, so turning display failures on shifts the draws that
    // follow.
    return settings.displayFail > 0.0f && random.Value() < settings.displayFail;
}

int64_t SimulatedAdNetwork::DrawPaidMicros() {
    return random.Range(PaidMicrosMin, PaidMicrosMax);
}

bool SimulatedAdNetwork::OpenCard(AdKind kind, const char* network, std::function<void()> onWatched,
                                  std::function<void()> onClosed) {
    AdCard card;
    card.kind = kind;
    card.network = network;
    switch (kind) {
        case AdKind::Interstitial:
            card.closableAfter = settings.interstitial;
            break;
        case AdKind::Rewarded:
            card.closableAfter = 0.0f;  // closable at once; the reward needs the whole watch
            card.watchSeconds = settings.rewarded;
            break;
        case AdKind::AppOpen:
            card.closableAfter = settings.appOpen;
            break;
    }
    // Both callbacks below capture a weak token beside `this`, because the overlay may keep the
    // card after the network is gone.
    std::weak_ptr<bool> life = alive;
    // Without a watched callback the card has none either, and the view is not counted as
    // rewarded.
    if (onWatched) {
        card.onWatchedToEnd = [this, life, watched = std::move(onWatched)] {
            if (!life.expired()) {
                ++rewardedWatched;
                watched();
            }
        };
    }
    card.onClosed = [this, life, closed = std::move(onClosed)] {
        if (!life.expired()) {
            cardUp = false;
            closed();
        }
    };
    if (!AdOverlay::Get().Show(std::move(card))) {
        return false;
    }
    // Set only once the overlay has taken the card; the destructor uses it to tell whether the
    // overlay holds callbacks of ours.
    cardUp = true;
    ++shown;
    return true;
}

std::string SimulatedAdNetwork::NextResponseInfo(const std::string& adUnitId) {
    // Numbered from 1 across banners and primary adverts together; failed loads and mediation use
    // no number.
    return "Simulated response " + std::to_string(++responseCount) + " for " + adUnitId;
}

void SimulatedAdNetwork::RefreshBannerStrip() {
    // Dropped banners must be removed first, as the test below dereferences every lock()
    // unchecked.
    std::erase_if(banners,
                  [](const std::weak_ptr<PrimaryBanner>& banner) { return banner.expired(); });
    // Worked out afresh from every banner, so hiding one keeps the strip up while another still
    // shows.
    const bool any = std::any_of(banners.begin(), banners.end(),
                                 [](const auto& banner) { return banner.lock()->ShowsStrip(); });
    if (any) {
        BannerStrip::Get().Show();
    } else {
        BannerStrip::Get().Hide();
    }
}

// --- PrimaryAdSdk ---------------------------------------------------------------------------

void SimulatedAdNetwork::SetRaiseAdEventsOnMainThread(bool) {
    // Always so here: every event goes out at the ad-event step.
}

void SimulatedAdNetwork::Initialize(std::function<void()> done) {
    if (done) {
        Queue(std::move(done));
    }
}

std::shared_ptr<BannerView> SimulatedAdNetwork::CreateBannerView(const std::string& adUnitId,
                                                                 BannerSize, BannerPosition) {
    auto banner = std::make_shared<PrimaryBanner>(*this, adUnitId);
    // Must be set before the game can call LoadAd, which locks it. The network's list holds only a
    // weak pointer, so the game owns the banner.
    banner->self = banner;
    banners.push_back(banner);
    return banner;
}

template <class Concrete, class Ad>
void SimulatedAdNetwork::LoadPrimary(const std::string& adUnitId, AdLoadCallback<Ad> callback) {
    // Drawn at the request, so overlapping loads take their draws in call order whichever finishes
    // first. Each call makes its own advert; unlike mediation, repeated calls are not merged.
    const Outcome outcome = DrawLoad();
    Queue(
        [this, outcome, adUnitId, callback = std::move(callback)] {
            if (!outcome.filled) {
                ++failedLoads;
                if (callback) {
                    callback(nullptr, LoadError(outcome.offline));
                }
                return;
            }
            // The expiry comes from the settings at delivery. The network keeps no reference, so
            // the advert lives only as long as the callback's side holds it.
            auto ad = std::make_shared<Concrete>(*this, Concrete::Kind, NextResponseInfo(adUnitId),
                                                 Concrete::Expiry(settings));
            ad->self = ad;
            if (callback) {
                callback(std::move(ad), std::nullopt);
            }
        },
        outcome.latency);
}

void SimulatedAdNetwork::LoadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                            AdLoadCallback<InterstitialAd> callback) {
    LoadPrimary<PrimaryInterstitial>(adUnitId, std::move(callback));
}

void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId, const AdRequest&,
                                        AdLoadCallback<RewardedAd> callback) {
    LoadPrimary<PrimaryRewarded>(adUnitId, std::move(callback));
}

void SimulatedAdNetwork::LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation,
                                       const AdRequest&, AdLoadCallback<AppOpenAd> callback) {
    LoadPrimary<PrimaryAppOpen>(adUnitId, std::move(callback));
}

// --- MediationSdk ---------------------------------------------------------------------------

void SimulatedAdNetwork::SetSdkKey(const std::string& key) {
    sdkKey = key;
}

void SimulatedAdNetwork::InitializeSdk() {
    Queue([this] { OnSdkInitializedEvent.Invoke(); });
}

MediationAdInfo SimulatedAdNetwork::InfoFor(const std::string& adUnitId, double revenue) const {
    return MediationAdInfo{adUnitId, MediationSourceName, revenue};
}

void SimulatedAdNetwork::LoadMediation(bool rewarded, const std::string& adUnitId) {
    // Interstitial and rewarded units live in separate maps, so one id can be used for both. The
    // first use of an id creates an Idle unit.
    MediationUnit& unit = (rewarded ? mediationRewarded : mediationInterstitials)[adUnitId];
    if (unit.state == MediationUnit::State::Showing && !AdOverlay::Get().IsShowing()) {
        unit.state = MediationUnit::State::Idle;  // its card was dropped without closing
    }
    if (unit.state == MediationUnit::State::Loading ||
        unit.state == MediationUnit::State::Showing) {
        return;  // the load under way, or the hidden event to come, answers for it
    }
    // A unit that was Ready may load again: it stops being ready until the new load ends, and has
    // no advert if that one fails.
    unit.state = MediationUnit::State::Loading;
    const uint64_t generation = ++unit.generation;
    const Outcome outcome = DrawLoad();
    Queue(
        [this, rewarded, adUnitId, generation, outcome] {
            MediationUnit& current =
                (rewarded ? mediationRewarded : mediationInterstitials)[adUnitId];
            if (current.generation != generation) {
                return;
            }
            if (!outcome.filled) {
                ++failedLoads;
                // Set before the event, so a handler can ask for a new load at once; while the
                // state was Loading, that call would be ignored.
                current.state = MediationUnit::State::Idle;
                const MediationErrorInfo error =
                    outcome.offline
                        ? MediationErrorInfo{MediationErrorCode::NoNetwork, "No network"}
                        : MediationErrorInfo{MediationErrorCode::NoFill, "No fill"};
                if (rewarded) {
                    Rewarded.OnAdLoadFailedEvent.Invoke(adUnitId, error);
                } else {
                    Interstitial.OnAdLoadFailedEvent.Invoke(adUnitId, error);
                }
                return;
            }
            // Set before the loaded event, so a handler may show the advert straight away.
            current.state = MediationUnit::State::Ready;
            current.loadedAt = now;
            if (rewarded) {
                Rewarded.OnAdLoadedEvent.Invoke(adUnitId, InfoFor(adUnitId));
            } else {
                Interstitial.OnAdLoadedEvent.Invoke(adUnitId, InfoFor(adUnitId));
            }
        },
        outcome.latency);
}

bool SimulatedAdNetwork::IsMediationReady(bool rewarded, const std::string& adUnitId) const {
    const MediationUnits& units = rewarded ? mediationRewarded : mediationInterstitials;
    // Uses find and not [], so asking about an unknown id creates no unit.
    auto found = units.find(adUnitId);
    if (found == units.end() || found->second.state != MediationUnit::State::Ready) {
        return false;
    }
    // Read from the current settings at each call, so unlike a primary advert, a loaded unit
    // follows a later Configure. An expired unit keeps its Ready state, which does not block a new
    // load.
    const double expiry = rewarded ? settings.rewardedExpiry : settings.interstitialExpiry;
    return now - found->second.loadedAt < expiry;
}

void SimulatedAdNetwork::ShowMediation(bool rewarded, const std::string& adUnitId) {
    auto fail = [this, rewarded, adUnitId](MediationErrorCode code, const char* message) {
        Queue([this, rewarded, adUnitId, error = MediationErrorInfo{code, message}] {
            if (rewarded) {
                Rewarded.OnAdDisplayFailedEvent.Invoke(adUnitId, error, InfoFor(adUnitId));
            } else {
                Interstitial.OnAdDisplayFailedEvent.Invoke(adUnitId, error, InfoFor(adUnitId));
            }
        });
    };
    // Tested before the unit is looked at, so a Ready advert stays ready for a later try. Neither
    // early refusal takes a draw.
    if (AdOverlay::Get().IsShowing()) {
        fail(MediationErrorCode::FullscreenAdAlreadyShowing, "Another ad is already showing.");
        return;
    }
    if (!IsMediationReady(rewarded, adUnitId)) {
        fail(MediationErrorCode::FullscreenAdNotReady, "The ad is not ready.");
        return;
    }
    MediationUnit& unit = (rewarded ? mediationRewarded : mediationInterstitials)[adUnitId];
    if (DrawDisplayFailure()) {
        unit.state = MediationUnit::State::Idle;  // used up: the game loads a new one
        fail(MediationErrorCode::AdDisplayFailed, "The ad could not be displayed.");
        return;
    }
    unit.state = MediationUnit::State::Showing;
    // The new number marks this showing, so the hidden event can tell whether a newer load has
    // begun since.
    const uint64_t generation = ++unit.generation;
    std::function<void()> onWatched;
    if (rewarded) {
        onWatched = [this, adUnitId] {
            Queue([this, adUnitId] {
                Rewarded.OnAdReceivedRewardEvent.Invoke(adUnitId, AdReward{"coins", 1},
                                                        InfoFor(adUnitId));
            });
        };
    }
    OpenCard(rewarded ? AdKind::Rewarded : AdKind::Interstitial, MediationNetworkName,
             std::move(onWatched), [this, rewarded, adUnitId, generation] {
                 Queue([this, rewarded, adUnitId, generation] {
                     MediationUnit& current =
                         (rewarded ? mediationRewarded : mediationInterstitials)[adUnitId];
                     // The game may start a load after the card closes but before this event runs.
                     // The unit is then Loading under a newer number, and making it Idle would let
                     // a second load start alongside; the hidden event is raised either way.
                     if (current.generation == generation) {
                         current.state = MediationUnit::State::Idle;
                     }
                     if (rewarded) {
                         Rewarded.OnAdHiddenEvent.Invoke(adUnitId, InfoFor(adUnitId));
                     } else {
                         Interstitial.OnAdHiddenEvent.Invoke(adUnitId, InfoFor(adUnitId));
                     }
                 });
             });
    // Micros to whole units: 25000 becomes 0.025.
    const double revenue = static_cast<double>(DrawPaidMicros()) / 1e6;
    // Only these events carry the revenue; the loaded, failed, reward and hidden events report 0.
    Queue([this, rewarded, adUnitId, revenue] {
        if (rewarded) {
            Rewarded.OnAdDisplayedEvent.Invoke(adUnitId, InfoFor(adUnitId, revenue));
            Rewarded.OnAdRevenuePaidEvent.Invoke(adUnitId, InfoFor(adUnitId, revenue));
        } else {
            Interstitial.OnAdRevenuePaidEvent.Invoke(adUnitId, InfoFor(adUnitId, revenue));
        }
    });
}

// False selects the interstitial units and events in the shared helpers, true the rewarded ones.
void SimulatedAdNetwork::LoadInterstitial(const std::string& adUnitId) {
    LoadMediation(false, adUnitId);
}

bool SimulatedAdNetwork::IsInterstitialReady(const std::string& adUnitId) const {
    return IsMediationReady(false, adUnitId);
}

void SimulatedAdNetwork::ShowInterstitial(const std::string& adUnitId) {
    ShowMediation(false, adUnitId);
}

void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
    LoadMediation(true, adUnitId);
}

bool SimulatedAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
    return IsMediationReady(true, adUnitId);
}

void SimulatedAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
    ShowMediation(true, adUnitId);
}

}  // namespace engine::ads
