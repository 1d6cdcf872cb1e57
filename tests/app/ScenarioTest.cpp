// --script through the game binary: every shipped scenario in tests/scenarios passes from a
// fresh data folder; a failed expectation exits with 1 naming the file and line; a malformed
// script, or one loading a scene the build lacks, exits with 2 before anything is played.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "tests/support/EngineFixture.h"

namespace {

// Each scenario test starts the real game binary as a separate process and judges it only by its
// exit code and by text found in its combined output. The fixture supplies the two halves of that:
// one helper puts script text into a file, the other runs a script path against a data folder made
// for that run alone. No saved progress passes between runs, so the scripts can count on a new
// restaurant's balance of 1000. The last test starts no game and calls the command line parser
// directly.
const std::string ScenarioFolder = std::string(STACKSERVE_CONTENT_DIR) + "/../tests/scenarios";

class ScenarioTest : public ::testing::Test {
protected:
    // Runs `script` headless in Restaurant01 from a fresh data folder; output with errors.
    int RunScript(const std::string& script, std::string& output) {
        // Made per call and removed on return, so cases looping within one test never see each
        // other's saves.
        testing_support::TempDir data;
        // The script text ends the command line, so callers can append further options to the
        // path, as in " --seconds 10".
        return testing_support::RunGameBinary(
            "--headless --scene 1 --data-dir " + data.Path() + " --script " + script, output, true);
    }
    std::string WriteScript(const std::string& text) {
        // One file name per test: a second call overwrites the first script, so run each before
        // writing the next. Messages begin with this path, which is why it is returned.
        const std::string path = folder.Path() + "/test.scn";
        testing_support::WriteTextFile(path, text);
        return path;
    }
    testing_support::TempDir folder;
};

TEST_F(ScenarioTest, EveryShippedScenarioPasses) {
    int scenarios = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ScenarioFolder)) {
        if (entry.path().extension() != ".scn") {
            continue;
        }
        ++scenarios;
        SCOPED_TRACE(entry.path().filename().string());
        std::string output;
        EXPECT_EQ(RunScript(entry.path().string(), output), 0) << output;
        EXPECT_NE(output.find(": passed, "), std::string::npos) << output;
    }
    // Without this floor, an empty folder would pass with nothing run.
    EXPECT_GE(scenarios, 4);  // first purchase, full serve, trash run, upgrade boundary
}

TEST_F(ScenarioTest, AFailedExpectationStopsTheRunWithExit1NamingItsLine) {
    std::string output;
    const std::string script = WriteScript(
        "expect money 1000\n"
        "\n"
        "expect money 999   # a fresh restaurant starts with 1000\n"
        "wait 5000\n");
    EXPECT_EQ(RunScript(script + " --report json", output), 1);
    EXPECT_NE(output.find(script + ":3: expected money == 999, found 1000."), std::string::npos)
        << output;
    // The first line waits for the scene to start; the failure ends the run, not the wait.
    EXPECT_NE(output.find("\"frames\":3,"), std::string::npos) << output;
}

TEST_F(ScenarioTest, StepsThatCannotBeDoneFailNamingTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"walk Kitchen/NoSuchThing\n", ":1: no object 'Kitchen/NoSuchThing' in the scene "},
        {"tap Canvas/UpgradePanel/Window/CloseButton\n", ":1: cannot tap "},
        {"wait until purchases >= 1 within 2\n", ":1: waited 2 s for purchases >= 1; found 0."},
        {"expect count Kitchen 1\n", ":1: 'Kitchen' holds no pile or stack to count"},
        {"load 0\nexpect money 1\n", ":2: no restaurant is running (the scene is "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string output;
        EXPECT_EQ(RunScript(WriteScript(c.script), output), 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

TEST_F(ScenarioTest, AMalformedScriptExits2BeforeAnythingIsPlayed) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The bad step follows a valid "wait 1", which shows that the whole script is checked before
    // its first step runs.
    const Case cases[] = {
        {"wait 1\nwalkk CounterArea/PayPoint\n", ":2: unknown step 'walkk'"},
        {"load Restaurant09\n", ":1: the build has no scene 'Restaurant09': it lists 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string output;
        EXPECT_EQ(RunScript(WriteScript(c.script), output), 2);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(output.find("Navigation: built"), std::string::npos) << output;
    }
    std::string output;
    EXPECT_EQ(RunScript(folder.Path() + "/missing.scn", output), 2);
    EXPECT_NE(output.find("the scenario script cannot be read"), std::string::npos) << output;
}

TEST_F(ScenarioTest, TheRunsLimitEndingFirstFailsTheStepUnderWay) {
    std::string output;
    EXPECT_EQ(RunScript(WriteScript("wait 1\nwait 100\n") + " --seconds 10", output), 1);
    EXPECT_NE(output.find(":2: the run ended (--seconds) before this step was done."),
              std::string::npos)
        << output;
}

TEST_F(ScenarioTest, ALoadGoesToTheOtherRestaurantThroughTheGamesOwnWay) {
    std::string output;
    // Scenes load by name or by index. The final step runs back in Restaurant01, so it must find a
    // log line written earlier.
    EXPECT_EQ(RunScript(WriteScript("load Restaurant02\n"
                                    "expect scene Restaurant02\n"
                                    "load 1\n"
                                    "expect scene == Restaurant01\n"
                                    "expect log built the mesh of scene 'Restaurant02'\n"),
                        output),
              0)
        << output;
}

TEST_F(ScenarioTest, TheDebugCheatWorksWithoutDebugFlagOnceTheScriptUsesIt) {
    std::string output;
    // The cheat adds 10000 to the starting 1000, while "money 7" replaces the balance and leaves
    // 7, not 11007.
    EXPECT_EQ(RunScript(WriteScript("press DebugMoney\n"
                                    "expect money 11000\n"
                                    "money 7\n"
                                    "expect money 7\n"),
                        output),
              0)
        << output;
}

TEST(ScenarioCommandLineTest, ScriptNeedsAFileAndExcludesAutoplay) {
    EXPECT_EQ(app::ParseCommandLine({"--script", "a.scn"}).options->script, "a.scn");
    // A rejected command line leaves the options empty.
    EXPECT_FALSE(app::ParseCommandLine({"--script"}).options);
    EXPECT_FALSE(app::ParseCommandLine({"--script", "a.scn", "--autoplay"}).options);
}

}  // namespace
