// The executable's command line: parsed into options, or refused with a reason and the usage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkSettings.h"

namespace app {

// The longest headless run --seconds accepts, in game seconds (about 32 years). Its frame count
// stays far inside a 64-bit count, and anything longer could never finish anyway.
inline constexpr double MaxHeadlessSeconds = 1e9;

struct Options {
    bool headless = false;
    std::optional<int64_t> frames;  // headless: frames to run
    std::optional<double> seconds;  // headless: game seconds instead, [0, MaxHeadlessSeconds]
    std::optional<int> scene;       // build index to open; default: the loading scene
    std::string dataDir;            // empty: STACKSERVE_DATA_DIR or the platform folder
    std::string contentDir;         // empty: STACKSERVE_CONTENT_DIR or the source tree's
    uint64_t seed = 1;
    bool reportJson = false;
    bool debug = false;  // enables cheats such as the "DebugMoney" button
    bool help = false;
    bool checkContent = false;  // validate every scene and template, then exit
    bool autoplay = false;      // a bot plays through the input layer, printing progress
    // --monkey: seconds of random touches and joystick pushes from the start (frame time, as
    // --seconds counts it, adverts included), before --autoplay (if given) takes over; 0: none.
    double monkeySeconds = 0.0;
    std::string screenshot;  // PNG of the last frame; empty: none
    std::string script;      // a scenario script to play and check; empty: none
    int width = 540;         // window or screenshot size, pixels
    int height = 960;
    // --ads: the simulated ad network's settings over those of content/config.json.
    engine::ads::AdNetworkOverrides ads;
    std::string record;  // --record: write what drives the run to this file (app/Replay.h)
    std::string replay;  // --replay: play a recorded run back
};

struct ParseResult {
    std::optional<Options> options;  // empty when the command line is refused
    std::string error;               // why it was refused
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);
std::string Usage();

}  // namespace app
