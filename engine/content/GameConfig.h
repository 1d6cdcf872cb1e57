// The game's build configuration, content/config.json: the advert unit ids, the mediation SDK
// key and the store page ("ads"), and how the simulated ad network behaves ("network"). Every
// key is optional and takes its default when absent; a missing file means every default.
#pragma once

#include <string>
#include <vector>

#include "engine/ads/AdConfig.h"
#include "engine/ads/AdNetworkSettings.h"

namespace engine {

struct GameConfig {
    ads::AdConfig ads;
    ads::AdNetworkSettings network;
};

// The placeholder configuration the game uses when config.json does not say otherwise.
GameConfig DefaultGameConfig();

// Reads <contentDirectory>/config.json over the defaults. Each problem (not JSON, an unknown
// key, a wrong type, a malformed id or key, a value out of range) appends one
// "<path>: <section>.<key>: what" line to `errors` and leaves that value at its default. A
// missing file is no error: the defaults hold and one warning says so.
GameConfig ReadGameConfig(const std::string& contentDirectory, std::vector<std::string>& errors);

}  // namespace engine
