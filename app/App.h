// Runs the game: sets up storage and content, opens the first scene and drives the frame loop
// in a window or headless, then reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace engine {
class FrameTimes;
}

namespace app {

// Exit codes besides 0 (done) and 1 (the game could not start, or another game holds the data
// folder; the reason is logged). 2 is a bad command line (main.cpp and --scene).
inline constexpr int FinalSaveFailedExit = 3;   // the run ended but its last save failed
inline constexpr int ScreenshotFailedExit = 4;  // the run ended but --screenshot was not written

// The process exit code (see above).
int RunGame(const Options& options);

// How the run's saves went, for the report.
struct SaveReport {
    int64_t failures = 0;            // failed saves over the whole run
    const char* finalSave = "none";  // the save on quitting: "ok", "failed", or "none" made
};

// One restaurant played in the run, for the report.
struct RestaurantReport {
    std::string name;                  // its record name, "Restaurant01"
    double enteredAt = 0.0;            // game seconds of its first entry this run
    std::optional<double> finishedAt;  // game seconds; 0: finished before the run began
    int32_t purchases = 0;             // made in it all told, when last seen
};

// The adverts of the run, for the report.
struct AdsReport {
    int64_t shown = 0;          // full-screen adverts opened
    int64_t rewarded = 0;       // rewarded adverts watched to their end
    int64_t failedLoads = 0;    // loads of every kind that ended in an error
    double secondsShown = 0.0;  // seconds full-screen adverts were up, unscaled
};

// What the run played, for the report.
struct PlayReport {
    int64_t served = 0;                 // customers served
    std::vector<double> carServeTimes;  // game seconds of each drive-thru car served
    int64_t moneyEarned = 0;            // rises of the balance since the run began
    int64_t moneyOnPiles = 0;           // money lying on piles, not yet collected
    int64_t moneyPaid = 0;              // paid by customers and cars for their orders
    int64_t moneyCollected = 0;         // of it, collected into the balance
    int64_t moneyPaidOnPiles = 0;       // of it, on the counters' and windows' piles now
    int64_t moneyLeftBehind = 0;        // of it, on those piles when their restaurant was left
    int64_t moneyTips = 0;              // tips laid on the tables' piles
    int64_t customers = 0;              // customers in the restaurant at the end
    std::vector<double> purchaseTimes;  // game seconds of each purchase this run
    int stuck = 0;                      // walks that made no progress for 60 game seconds
    std::optional<double> finishedAt;   // game seconds; 0: finished before the run began
    std::vector<RestaurantReport> restaurants;  // in the order first entered
    AdsReport ads;
    // Windowed runs: frame wall times since the last scene opened; null headless, where frames
    // take no wall time of their own.
    const engine::FrameTimes* frameTimes = nullptr;
};

// The run's report as one line of JSON.
std::string BuildReportJson(int64_t frames, double wallSeconds, const SaveReport& saves,
                            const PlayReport& play = {});

}  // namespace app
