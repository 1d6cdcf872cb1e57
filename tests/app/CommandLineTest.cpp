// The executable's command line, and a headless run end to end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "tests/support/EngineFixture.h"

namespace {

TEST(CommandLine, RefusesUnknownAndMalformedFlags) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {{"--headless", "--frames", "10", "--scene", "1", "--seed", "7", "--report", "json"}, ""},
        {{"--headless", "--seconds", "2.5"}, ""},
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

// Runs the game binary; returns its exit code and standard output.
int RunGame(const std::string& arguments, std::string& output) {
    const std::string command = std::string(STACKSERVE_BINARY) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, HeadlessRunEndsWithTheJsonReportAndKeepsTheMoney) {
    testing_support::TempDir data;
    std::string output;
    ASSERT_EQ(
        RunGame("--headless --frames 30 --data-dir " + data.Path() + " --report json", output), 0);
    ASSERT_FALSE(output.empty());
    const size_t lastBreak = output.find_last_of('\n', output.size() - 2);
    const std::string lastLine =
        lastBreak == std::string::npos ? output : output.substr(lastBreak + 1);
    EXPECT_EQ(lastLine.front(), '{') << "the report is the last line";
    EXPECT_NE(lastLine.find("\"scene\":\"Restaurant01\""), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"money\":1000"), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"frames\":30"), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"liveObjects\":"), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("\"upgrades\":{"), std::string::npos) << lastLine;
    EXPECT_TRUE(std::filesystem::exists(data.Path() + "/Restaurant01.dat"))
        << "quitting sends the pause hook, which saves";

    std::string usage;
    EXPECT_EQ(RunGame("--bogus", usage), 2);
    EXPECT_EQ(RunGame("--headless --seconds 1e300 --data-dir " + data.Path(), usage), 2)
        << "a run too long to count its frames is refused, not wrapped to negative frames";
    EXPECT_EQ(RunGame("--headless --scene 99 --data-dir " + data.Path(), usage), 2);
    EXPECT_EQ(RunGame("--check-content", usage), 0) << usage;
}

}  // namespace
