// A bare start: the game opens on the loading scene and moves on to the restaurant by itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/EngineFixture.h"

namespace {

std::string ReportedScene(const std::string& seconds, const std::string& dataDir) {
    std::string output;
    const int code = testing_support::RunGameBinary(
        "--headless --seconds " + seconds + " --report json --data-dir " + dataDir, output);
    EXPECT_EQ(code, 0) << output;
    const size_t at = output.rfind("{\"scene\":\"");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no report in: " << output;
        return "";
    }
    const size_t start = at + 10;
    return output.substr(start, output.find('"', start) - start);
}

TEST(StartUp, ABareRunShowsTheLoadingSceneThenOpensRestaurant01AfterItsFade) {
    testing_support::TempDir data;
    EXPECT_EQ(ReportedScene("5", data.Path()), "Loading");
    // 12 s of loading, 0.2 s for the start-up advert, 1 s of fade.
    EXPECT_EQ(ReportedScene("14", data.Path()), "Restaurant01");
}

}  // namespace
