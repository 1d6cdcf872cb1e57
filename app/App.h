// Runs the game: sets up storage and content, opens the first scene and drives the frame loop
// in a window or headless, then reports.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace app {

// The process exit code: 0 done, 1 the game could not start (the reason is logged).
int RunGame(const Options& options);

// The run's report as one line of JSON.
std::string BuildReportJson(int64_t frames, double wallSeconds);

}  // namespace app
