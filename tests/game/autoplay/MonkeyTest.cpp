// The monkey test: random touches and joystick pushes on every screen, from the loading scene on,
// with the ad network failing half the time, then the bot takes over. tools/reliability-soak
// runs the hour-long one.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "tests/support/EngineFixture.h"

namespace {

struct MonkeyRun {
    int exitCode = -1;
    std::string output;  // the progress lines, then the report
    std::string report;
    int64_t noRoomWarnings = 0;  // the bot found no free spot on the screen for the joystick
};

// Runs the game in this process, from the loading scene of a fresh save.
MonkeyRun RunMonkey(uint64_t seed, double monkeySeconds, double seconds) {
    testing_support::TempDir data;
    const app::ParseResult parsed = app::ParseCommandLine(
        {"--headless", "--monkey", std::to_string(monkeySeconds), "--autoplay", "--seconds",
         std::to_string(seconds), "--ads", "fill=0.5,displayFail=0.5", "--seed",
         std::to_string(seed), "--report", "json", "--data-dir", data.Path()});
    MonkeyRun run;
    if (!parsed.options) {
        ADD_FAILURE() << parsed.error;
        return run;
    }
    engine::LogCapture log;
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    run.exitCode = app::RunGame(*parsed.options);
    std::cout.rdbuf(previous);
    engine::DataFolder::Unlock();
    run.output = captured.str();
    const size_t report = run.output.rfind("{\"scene\"");
    run.report = report == std::string::npos ? std::string() : run.output.substr(report);
    run.noRoomWarnings =
        log.CountContaining(engine::LogLevel::Warning, "no free spot for the joystick");
    return run;
}

// Ten minutes of monkey, then the bot: the game survives, adverts came up and were answered
// (the run ended, so none was left holding the game), and once the monkey closed what it left
// open the bot always found room on the screen for the joystick.
TEST(Monkey, RandomTouchesCrashNothingAndLeaveNoDialogInTheBotsWay) {
    for (uint64_t seed : {1u, 2u}) {  // both leave a dialog open
        SCOPED_TRACE(seed);
        const MonkeyRun run = RunMonkey(seed, 600, 900);
        ASSERT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() - 2000);
        ASSERT_FALSE(run.report.empty());
        EXPECT_TRUE(std::regex_search(run.report, std::regex("\"ads\":\\{\"shown\":[1-9]")))
            << run.report;
        EXPECT_TRUE(std::regex_search(run.report, std::regex("\"failedLoads\":[1-9]")))
            << run.report;
        EXPECT_EQ(run.noRoomWarnings, 0);
    }
}

bool FinishedRestaurant01(const MonkeyRun& run) {
    return std::regex_search(run.report,
                             std::regex("\\{\"name\":\"Restaurant01\",\"enteredAt\":[0-9.]+,"
                                        "\"finishedAt\":[0-9.]+,"));
}

// About 1830 game seconds for the bot alone from a fresh save; the monkey may have spent the
// money on anything, so the bot gets some slack.
TEST(Monkey, TheBotFinishesRestaurant01AfterTheMonkeyLeftItMoneyForTheStations) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "50 game minutes are too slow under the sanitizers";
#endif
    const MonkeyRun run = RunMonkey(5, 600, 600 + 2400);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(FinishedRestaurant01(run)) << run.report;
}

// The monkey used to soft-lock Restaurant01: it spent the starting 1000 on upgrades before the
// first machine (no income but 100-coin rewards), walked the player out of the door onto grass
// the bot's paths do not cover, or parked it on the pay point, which pays only from an entry.
TEST(Monkey, TheBotFinishesRestaurant01AfterTheMonkeySpentTheStartingMoney) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "four runs of 50 game minutes are too slow under the sanitizers";
#endif
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const MonkeyRun run = RunMonkey(seed, 600, 600 + 2400);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_TRUE(FinishedRestaurant01(run)) << run.report;
    }
}

TEST(Monkey, FlagTakesGameSecondsAndRefusesTheRest) {
    const app::ParseResult good = app::ParseCommandLine({"--headless", "--monkey", "90.5"});
    ASSERT_TRUE(good.options) << good.error;
    EXPECT_DOUBLE_EQ(good.options->monkeySeconds, 90.5);
    for (const char* bad : {"-1", "ten", "nan", "2e9"}) {
        SCOPED_TRACE(bad);
        const app::ParseResult refused = app::ParseCommandLine({"--monkey", bad});
        EXPECT_FALSE(refused.options);
        EXPECT_NE(refused.error.find("--monkey"), std::string::npos) << refused.error;
    }
    EXPECT_FALSE(app::ParseCommandLine({"--monkey"}).options);
}

}  // namespace
