// Runs the game: sets up storage and content, opens the first scene and drives the frame loop
// in a window or headless, then reports.
#pragma once

#include <cstdint>
#include <string>

#include "app/CommandLine.h"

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

// The run's report as one line of JSON.
std::string BuildReportJson(int64_t frames, double wallSeconds, const SaveReport& saves);

}  // namespace app
