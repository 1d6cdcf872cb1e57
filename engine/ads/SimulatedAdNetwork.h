// Our own ad network behind both SDK interfaces, for the desktop, headless runs and tests: it
// fills loads at a set rate after a drawn latency, fails as the settings say, shows full-screen
// adverts as cards on the AdOverlay and the banner on the BannerStrip. Every callback and event
// is queued and delivered at the frame's ad-event step, never inside the call that caused it.
//
// A runtime service: each runtime gets a fresh network, installed as both SDKs while it lives.
// Its draws come from a stream of its own, so adverts never shift the game's random draws.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkSettings.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/MediationSdk.h"
#include "engine/ads/PrimaryAdSdk.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

namespace engine::ads {

// The names the cards show in their small print.
inline constexpr const char* PrimaryNetworkName = "Primary network";
inline constexpr const char* MediationNetworkName = "Mediation";

class SimulatedAdNetwork final : public RuntimeService, public PrimaryAdSdk, public MediationSdk {
public:
    explicit SimulatedAdNetwork(Runtime& runtime);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // New settings and a fresh stream of draws from `seed` (the run's seed); loads in flight
    // keep what they drew. Also sets the device's reachability from `offline`.
    void Configure(const AdNetworkSettings& settings, uint64_t seed);
    const AdNetworkSettings& Settings() const { return settings; }

    // What the run's report tells: cards opened, rewarded cards watched to their end, loads
    // that ended in an error (every kind, banner included).
    int64_t ShownCount() const { return shown; }
    int64_t RewardedCount() const { return rewardedWatched; }
    int64_t FailedLoadCount() const { return failedLoads; }

    // PrimaryAdSdk
    void SetRaiseAdEventsOnMainThread(bool onMainThread) override;
    void Initialize(std::function<void()> done) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, BannerSize size,
                                                 BannerPosition position) override;
    void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                            AdLoadCallback<InterstitialAd> callback) override;
    void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                        AdLoadCallback<RewardedAd> callback) override;
    void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                       const AdRequest& request, AdLoadCallback<AppOpenAd> callback) override;

    // MediationSdk
    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;

private:
    // The adverts handed to the game (defined in the source); as nested classes they reach
    // the helpers below.
    template <class Interface>
    class FullScreen;
    class PrimaryInterstitial;
    class PrimaryRewarded;
    class PrimaryAppOpen;
    class PrimaryBanner;
    // What a load drew: how long it takes and how it ends.
    struct Outcome {
        double latency = 0.0;
        bool filled = false;
        bool offline = false;
    };

    // Draws a load's latency and result.
    Outcome DrawLoad();
    // Queues `event` for the first ad-event step `after` seconds of network time from now.
    void Queue(std::function<void()> event, double after = 0.0);
    // Whether a show fails on its own (the display-failure rate); a paid value in micros.
    bool DrawDisplayFailure();
    int64_t DrawPaidMicros();
    // Opens a card; false when another is up. `onWatched` may be empty (no reward).
    bool OpenCard(AdKind kind, const char* network, std::function<void()> onWatched,
                  std::function<void()> onClosed);
    double Now() const { return now; }
    void RefreshBannerStrip();
    std::string NextResponseInfo(const std::string& adUnitId);

    // A mediation unit's advert: loading, ready, or on screen.
    struct MediationUnit {
        enum class State { Idle, Loading, Ready, Showing } state = State::Idle;
        double loadedAt = 0.0;
        uint64_t generation = 0;  // a newer load or show makes older queued events stale
    };
    using MediationUnits = std::map<std::string, MediationUnit, std::less<>>;

    void DeliverEvents();
    template <class Concrete, class Ad>
    void LoadPrimary(const std::string& adUnitId, AdLoadCallback<Ad> callback);
    void LoadMediation(bool rewarded, const std::string& adUnitId);
    bool IsMediationReady(bool rewarded, const std::string& adUnitId) const;
    void ShowMediation(bool rewarded, const std::string& adUnitId);
    MediationAdInfo InfoFor(const std::string& adUnitId, double revenue = 0.0) const;

    Runtime& runtime;
    AdNetworkSettings settings;
    Random random;
    double now = 0.0;  // unscaled seconds of ad-event steps so far
    uint64_t sequence = 0;
    struct Pending {
        double dueAt;
        uint64_t order;
        std::function<void()> event;
    };
    std::vector<Pending> pending;
    std::vector<std::weak_ptr<PrimaryBanner>> banners;
    MediationUnits mediationInterstitials;
    MediationUnits mediationRewarded;
    std::string sdkKey;
    int64_t responseCount = 0;
    int64_t shown = 0;
    int64_t rewardedWatched = 0;
    int64_t failedLoads = 0;
    bool cardUp = false;  // a card of ours is on the overlay
    // Expires with the network, so a card or an advert that outlives it calls nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace engine::ads
