// How a run ends when its storage lets it down: a second game on the folder, a final save that
// fails. The report and the exit code must say so, not only the log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"
#include "tests/support/EngineFixture.h"

namespace {

// Runs the game in this process for a few headless frames; returns its exit code and the
// report line.
int RunHeadless(const std::string& dataDir, std::string& report) {
    app::Options options;
    options.headless = true;
    options.frames = 5;
    options.scene = 1;  // the restaurant, whose saves are counted
    options.dataDir = dataDir;
    options.reportJson = true;
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    const int code = app::RunGame(options);
    std::cout.rdbuf(previous);
    engine::DataFolder::Unlock();
    report = captured.str();
    return code;
}

TEST(RunOutcome, TheReportCountsSaveFailuresAndAFailedFinalSaveExitsNonZero) {
    struct Case {
        const char* name;
        bool failRecordSaves;
        int exitCode;
        const char* saves;
    };
    const Case cases[] = {
        {"the record cannot be saved", true, app::FinalSaveFailedExit,
         "\"saveFailures\":1,\"finalSave\":\"failed\""},
        // After a failing run in the same process: the count is this run's own.
        {"every save works", false, 0, "\"saveFailures\":0,\"finalSave\":\"ok\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir data;
        if (c.failRecordSaves) {
            engine::SetSaveCallHook([](std::string_view call, const std::string& file) {
                return call == "rename" && file.ends_with("/Restaurant01.dat") ? EIO : 0;
            });
        }
        engine::LogCapture log;
        std::string report;
        EXPECT_EQ(RunHeadless(data.Path(), report), c.exitCode);
        engine::SetSaveCallHook({});
        EXPECT_NE(report.find(c.saves), std::string::npos) << report;
        EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "The final save failed"),
                  c.failRecordSaves ? 1 : 0);
    }
}

TEST(RunOutcome, ASecondGameOnTheSameDataFolderSaysSoAndExitsWithOne) {
    testing_support::TempDir data;
    const std::string lockPath = data.Path() + "/stackserve.lock";
    const int first = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(first, 0);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);  // the first game, still running

    std::string output;
    const int exitCode = testing_support::RunGameBinary(
        "--headless --frames 5 --data-dir " + data.Path(), output, true);
    close(first);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(output.find("Another game is already running on the data folder"), std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(data.Path() + "/LastSceneIndex.dat")) << "it stopped";
}

}  // namespace
