// A screenshot that was asked for and could not be written must fail the run.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/EngineFixture.h"

namespace {

TEST(Screenshot, AScreenshotThatCannotBeWrittenExitsNonZero) {
    testing_support::TempDir data;
    std::string output;
    const int exitCode = testing_support::RunGameBinary(
        "--headless --frames 2 --data-dir " + data.Path() + " --screenshot " + data.Path() +
            "/no/such/folder/shot.png",
        output, true);
    EXPECT_EQ(exitCode, 4) << output;
    EXPECT_NE(output.find("Cannot write the screenshot"), std::string::npos) << output;
}

}  // namespace
