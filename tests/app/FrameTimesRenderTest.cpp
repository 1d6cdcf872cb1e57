// The window's frame times reach the report and the log; headless runs, whose frames take no
// wall time of their own, report none. The window is offscreen, so no display is needed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "tests/support/EngineFixture.h"

namespace {

using testing_support::TempDir;

// Runs `command` through the shell, standard error with standard output; its exit code (-1 when it
// did not exit) and its output.
int RunShell(const std::string& command, std::string& output) {
    return testing_support::RunShell(command + " 2>&1", output);
}

nlohmann::json ReportOf(const std::string& output) {
    const size_t start = output.rfind("{\"scene\"");
    if (start == std::string::npos) {
        return nullptr;
    }
    return nlohmann::json::parse(output.substr(start, output.find('\n', start) - start), nullptr,
                                 false);
}

TEST(FrameTimesRender, AWindowedRunReportsItsRestaurantsFrameTimesAndAHeadlessRunReportsNull) {
    TempDir windowed;
    std::string output;
    // Through the 12 s loading screen into Restaurant01, no advert in the way; the window
    // closes as a desktop closes it, on SIGTERM. The sanitizers take seconds more to start
    // and to load the restaurant.
#ifdef STACKSERVE_SANITIZED
    const std::string seconds = "28";
#else
    const std::string seconds = "18";
#endif
    ASSERT_EQ(RunShell("SDL_VIDEODRIVER=offscreen timeout --preserve-status -s TERM " + seconds +
                           " " + std::string(STACKSERVE_BINARY) +
                           " --autoplay --ads fill=0 --report json --data-dir " + windowed.Path(),
                       output),
              0)
        << output;
    const nlohmann::json report = ReportOf(output);
    ASSERT_TRUE(report.is_object()) << output;
    const nlohmann::json& times = report["frameTimes"];
    ASSERT_TRUE(times.is_object()) << output;
    const int64_t frames = times["frames"].get<int64_t>();
    EXPECT_GT(frames, 5);
    EXPECT_LE(times["p50"].get<double>(), times["p95"].get<double>());
    EXPECT_LE(times["p95"].get<double>(), times["p99"].get<double>());
    EXPECT_LE(times["p99"].get<double>(), times["max"].get<double>());
    EXPECT_GT(times["p50"].get<double>(), 0.0) << "frames take wall time";
    EXPECT_GT(times["seconds"].get<double>(), 0.0);
    EXPECT_LT(times["seconds"].get<double>(), report["elapsedWallSeconds"].get<double>() - 12.0)
        << "the loading screen's frames are not the restaurant's";
    EXPECT_GE(times["within60fps"].get<double>(), 0.0);
    EXPECT_LE(times["within60fps"].get<double>(), 1.0);
    int64_t inHistogram = 0;
    for (const nlohmann::json& bucket : times["histogram"]) {
        inHistogram += bucket[1].get<int64_t>();
    }
    EXPECT_EQ(inHistogram, frames);
    EXPECT_NE(output.find("Frame times in Restaurant01 since it opened: " + std::to_string(frames) +
                          " frames"),
              std::string::npos)
        << output;

    TempDir headless;
    output.clear();
    ASSERT_EQ(RunShell(std::string(STACKSERVE_BINARY) +
                           " --headless --frames 10 --scene 1 --report json --data-dir " +
                           headless.Path(),
                       output),
              0)
        << output;
    const nlohmann::json headlessReport = ReportOf(output);
    ASSERT_TRUE(headlessReport.is_object()) << output;
    ASSERT_TRUE(headlessReport.contains("frameTimes"));
    EXPECT_TRUE(headlessReport["frameTimes"].is_null());
    EXPECT_EQ(output.find("Frame times in"), std::string::npos);
}

}  // namespace
