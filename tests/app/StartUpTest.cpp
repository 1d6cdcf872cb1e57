// A bare start: the game opens on the loading scene and moves on to the restaurant by itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/EngineFixture.h"

namespace {

std::string ReportedScene(const std::string& seconds, const std::string& dataDir,
                          const std::string& ads) {
    std::string output;
    const int code =
        testing_support::RunGameBinary("--headless --seconds " + seconds + " --ads " + ads +
                                           " --report json --data-dir " + dataDir,
                                       output);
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
    // No advert to show: 12 s of loading, 0.2 s after the start-up advert's moment, 1 s of fade.
    EXPECT_EQ(ReportedScene("5", data.Path(), "fill=0"), "Loading");
    EXPECT_EQ(ReportedScene("14", data.Path(), "fill=0"), "Restaurant01");
}

TEST(StartUp, TheStartUpAdvertCoversTheLoadingUntilItClosesThenTheRestaurantOpens) {
    // The advert is up for its 5 s (a plain headless run closes it once it may), while the
    // game behind it stands still; then the same 0.2 s and fade.
    testing_support::TempDir data;
    EXPECT_EQ(ReportedScene("14", data.Path(), "fill=1,latency=0.1"), "Loading");
    EXPECT_EQ(ReportedScene("20", data.Path(), "fill=1,latency=0.1"), "Restaurant01");
}

}  // namespace
