// A run recorded in a window (offscreen, so no display is needed), where every frame takes
// the time it took, replays headless to the same report and the same saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "app/Replay.h"
#include "tests/app/RunOutputs.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::TempDir;

using testing_support::ReportWithoutWallTime;
using testing_support::SavedFiles;

// Runs `command` through the shell, standard error dropped; its exit code (-1 when it did
// not exit) and its output.
int RunShell(const std::string& command, std::string& output) {
    return testing_support::RunShell(command + " 2>/dev/null", output);
}

class ReplayRender : public testing_support::EngineFixture {};

TEST_F(ReplayRender, AWindowedRunWithVariableFrameTimeReplaysHeadlessToTheSameState) {
    TempDir recorded;
    TempDir replayed;
    TempDir files;  // the fixture's runtime takes the replay's input when its frame times are read
    const std::string replay = files.Path() + "/window.replay";
    // The window closes as a desktop closes it, on SIGTERM, after ten seconds of wall time.
    std::string first;
    ASSERT_EQ(RunShell("SDL_VIDEODRIVER=offscreen timeout --preserve-status -s TERM 10 " +
                           std::string(STACKSERVE_BINARY) + " --autoplay --scene 1 --report json " +
                           "--data-dir " + recorded.Path() + " --record " + replay,
                       first),
              0)
        << first;

    std::string error;
    auto player = app::ReplayPlayer::Open(replay, error);
    ASSERT_TRUE(player) << error;
    EXPECT_TRUE(player->Header().windowed);
    ASSERT_GT(player->FrameCount(), 30);
    // Frame times as the window measured them, not one fixed step.
    std::map<float, int> deltas;
    float delta = 0.0f;
    while (player->ApplyNextFrame(delta)) {
        ++deltas[delta];
    }
    EXPECT_GT(deltas.size(), 5u);

    std::string second;
    ASSERT_EQ(RunShell(std::string(STACKSERVE_BINARY) + " --headless --report json --data-dir " +
                           replayed.Path() + " --replay " + replay,
                       second),
              0)
        << second;
    const std::string report = ReportWithoutWallTime(first);
    ASSERT_NE(report, "") << first;
#ifndef STACKSERVE_SANITIZED
    // Ten seconds of a plain build buy something; under the sanitizers the window draws a few
    // frames a second, too few to reach the pay point, and the replay still has to match.
    EXPECT_TRUE(std::regex_search(report, std::regex("\"purchases\":[1-9]"))) << report;
#endif
    EXPECT_EQ(ReportWithoutWallTime(second), report);
    EXPECT_EQ(SavedFiles(replayed.Path()), SavedFiles(recorded.Path()));
}

}  // namespace
