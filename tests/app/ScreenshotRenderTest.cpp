// A screenshot that was asked for and could not be written must fail the run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/EngineFixture.h"

namespace {

TEST(Screenshot, AScreenshotThatCannotBeWrittenExitsNonZero) {
    testing_support::TempDir data;
    const std::string command = std::string(STACKSERVE_BINARY) +
                                " --headless --frames 2 --data-dir " + data.Path() +
                                " --screenshot " + data.Path() + "/no/such/folder/shot.png 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4) << output;
    EXPECT_NE(output.find("Cannot write the screenshot"), std::string::npos) << output;
}

}  // namespace
