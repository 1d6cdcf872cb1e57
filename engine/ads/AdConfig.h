// The game's advertising configuration: ad unit ids, the mediation SDK key and the store page.
// Read from content/config.json at start ("ads" section); tests set it directly.
#pragma once

#include <string>

namespace engine::ads {

struct AdConfig {
    // Primary network units, "ca-app-pub-<16 digits>/<10 digits>" in the network's form.
    std::string bannerUnitId;
    std::string interstitialUnitId1;
    std::string interstitialUnitIdSplash;
    std::string rewardedUnitId;
    std::string appOpenUnitId;
    // Mediation service: an 86-character key and two 16-hex-digit unit ids.
    std::string mediationSdkKey;
    std::string mediationInterstitialUnitId;
    std::string mediationRewardedUnitId;
    // The game's page in the store app, opened from the rate-us dialog.
    std::string storePageAddress;
};

const AdConfig& GetAdConfig();
void SetAdConfig(AdConfig config);

}  // namespace engine::ads
