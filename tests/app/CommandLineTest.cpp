// The executable's command line, and a headless run end to end.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "tests/support/EngineFixture.h"

namespace {

// Tests the command line from both sides: a table of argument lists goes straight to
// ParseCommandLine, then the built program runs and is judged by its exit code, its last output
// line and the save it leaves. Runs of the program that need a data folder share one temporary
// folder. Exit code 2 covers a refused flag and also a scene number, 99, that is well formed but
// cannot be opened.
TEST(CommandLine, RefusesUnknownAndMalformedFlags) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;  // empty: accepted
    };
    // A number must fill its whole argument, so "5x" is refused. The limit for --seconds lies at
    // 1e9: that value passes and 1000000001 does not. "nan" needs its own row because every
    // ordered comparison with NaN is false, so a range check can miss it.
    const Case cases[] = {
        {{"--headless", "--frames", "10", "--scene", "1", "--seed", "7", "--report", "json"}, ""},
        {{"--headless", "--seconds", "2.5"}, ""},
        {{"--headless", "--autoplay", "--seconds", "600"}, ""},
        {{"--autoplay"}, ""},  // the window, with the bot playing
        {{"--autoplay", "--frames", "10"}, "need --headless"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames", "10"}, "need --headless"},
        {{"--headless", "--frames"}, "--frames needs"},
        {{"--headless", "--frames", "ten"}, "--frames needs"},
        {{"--headless", "--frames", "-1"}, "--frames needs"},
        {{"--headless", "--frames", "5x"}, "--frames needs"},
        {{"--headless", "--seconds", "nan"}, "--seconds needs"},
        {{"--headless", "--seconds", "1e9"}, ""},
        {{"--headless", "--seconds", "1e300"}, "--seconds needs"},
        {{"--headless", "--seconds", "1000000001"}, "--seconds needs"},
        {{"--headless", "--frames", "1", "--seconds", "1"}, "not both"},
        {{"--scene", "-2"}, "--scene needs"},
        {{"--report", "xml"}, "--report takes one format"},
        {{"--data-dir"}, "--data-dir needs"},
    };
    for (const Case& c : cases) {
        app::ParseResult result = app::ParseCommandLine(c.arguments);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(result.options.has_value()) << result.error;
        } else {
            EXPECT_FALSE(result.options.has_value()) << c.reason;
            EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        }
    }
}

TEST(Executable, HeadlessRunEndsWithTheJsonReportAndKeepsTheMoney) {
    testing_support::TempDir data;
    std::string output;
    ASSERT_EQ(testing_support::RunGameBinary(
                  "--headless --scene 1 --frames 30 --data-dir " + data.Path() + " --report json",
                  output),
              0);
    // The search below starts at size() - 2, which would wrap round on an empty string.
    ASSERT_FALSE(output.empty());
    // Starting two from the end steps over the closing line break. For "a\n{}\n", five characters
    // long, the search starts at index 3, finds the break at index 1 and leaves "{}\n".
    const size_t lastBreak = output.find_last_of('\n', output.size() - 2);
    const std::string lastLine =
        lastBreak == std::string::npos ? output : output.substr(lastBreak + 1);
    EXPECT_EQ(lastLine.front(), '{') << "the report is the last line";
    EXPECT_NE(lastLine.find("\"scene\":\"Restaurant01\""), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"money\":1000"), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"frames\":30"), std::string::npos) << lastLine;
    // Only the field's presence is checked, so the scene may gain or lose objects without breaking
    // this test.
    EXPECT_NE(lastLine.find("\"liveObjects\":"), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"upgrades\":{"), std::string::npos) << lastLine;
    EXPECT_TRUE(std::filesystem::exists(data.Path() + "/Restaurant01.dat"))
        << "quitting sends the pause hook, which saves";

    std::string usage;
    EXPECT_EQ(testing_support::RunGameBinary("--bogus", usage), 2);
    EXPECT_EQ(testing_support::RunGameBinary("--headless --seconds 1e300 --data-dir " + data.Path(),
                                             usage),
              2)
        << "a run too long to count its frames is refused, not wrapped to negative frames";
    EXPECT_EQ(
        testing_support::RunGameBinary("--headless --scene 99 --data-dir " + data.Path(), usage),
        2);
    EXPECT_EQ(testing_support::RunGameBinary("--check-content", usage), 0) << usage;
}

}  // namespace
