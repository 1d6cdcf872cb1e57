// How the simulated ad network behaves: how often it fills, how long loads take, whether it is
// offline, how often a show fails, how long each card stays up and when a loaded advert expires.
// Read from content/config.json ("network"); `--ads key=value,...` overrides them for a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::ads {

struct AdNetworkSettings {
    float fill = 0.9f;          // [0, 1] share of loads that get an advert
    float latencyMin = 0.5f;    // seconds a load takes, drawn uniformly from [min, max]
    float latencyMax = 2.0f;    // [latencyMin, MaxLatency]
    bool offline = false;       // every load fails with a network error; the device is offline
    float displayFail = 0.02f;  // [0, 1] share of shows that fail instead of opening
    // The cards: seconds until an interstitial may be closed, seconds a rewarded advert must be
    // watched for its reward (closable any time), seconds until an app-open advert may be closed.
    float interstitial = 5.0f;
    float rewarded = 15.0f;
    float appOpen = 3.0f;
    // Seconds after loading that an advert can no longer be shown, as the networks rule.
    double interstitialExpiry = 3600.0;
    double rewardedExpiry = 3600.0;
    double appOpenExpiry = 4.0 * 3600.0;
};

// Limits the checks hold settings to: a longer load or card would only stall a run.
inline constexpr float MaxLatency = 600.0f;  // seconds
inline constexpr float MaxCardSeconds = 600.0f;

// The overrides of one `--ads` flag; only what was given is set.
struct AdNetworkOverrides {
    std::optional<float> fill;
    std::optional<float> latencyMin;
    std::optional<float> latencyMax;
    std::optional<bool> offline;
    std::optional<float> displayFail;
    std::optional<float> interstitial;
    std::optional<float> rewarded;
    std::optional<float> appOpen;

    bool Empty() const;
    void ApplyTo(AdNetworkSettings& settings) const;
};

// Parses "fill=0.5,offline=1,latency=0.2-1,displayFail=0,interstitial=5,rewarded=15,appOpen=3"
// (any subset, any order; latency=S sets both ends) over what `out` holds. False, `out`
// untouched, with `error` naming the offending entry and what it takes when a key is unknown
// or a value out of its range.
bool ParseAdNetworkOverrides(std::string_view text, AdNetworkOverrides& out, std::string& error);

}  // namespace engine::ads
