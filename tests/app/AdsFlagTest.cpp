// The --ads flag, the run's advert report and a broken config.json, through the parser and the
// game binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/support/EngineFixture.h"

namespace {

// Follows the advert flag through three stages: ParseCommandLine on bare argument lists, the
// parsed overrides laid over a settings object by ApplyTo, and whole runs of the game binary
// judged by exit code and printed text. The exit code tells the failures apart: 2 for a flag the
// parser refuses, 1 for content whose config.json does not pass. The broken config is made in a
// temporary copy, so the shipped content stays as it is.
TEST(AdsFlag, ParsesEachKeyAndRefusesBadOnes) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;  // empty: accepted
    };
    // The rows pin the edges: fill=1 is still a share, latency takes one number or a rising range
    // (0.2-1 passes, 2-1 does not), and the comma ending "fill=0.5," leaves an empty item that is
    // refused as an unknown key.
    const Case cases[] = {
        {{"--ads", "fill=0.5,offline=1,displayFail=0,interstitial=5,rewarded=15,appOpen=3"}, ""},
        {{"--ads", "latency=0.2-1"}, ""},
        {{"--ads", "latency=2"}, ""},
        {{"--ads", "fill=1"}, ""},
        {{"--ads"}, "--ads needs key=value pairs"},
        {{"--ads", ""}, "--ads needs key=value pairs"},
        {{"--ads", "fill=1.5"}, "--ads fill=1.5: takes a share from 0 to 1"},
        {{"--ads", "fill="}, "--ads fill=: takes a share"},
        {{"--ads", "fill=0.5,"}, "unknown key"},
        {{"--ads", "offline=yes"}, "--ads offline=yes: takes 0 or 1"},
        {{"--ads", "latency=2-1"}, "--ads latency=2-1: takes seconds"},
        {{"--ads", "latency=-1"}, "--ads latency=-1: takes seconds"},
        {{"--ads", "rewarded=0"}, "--ads rewarded=0: takes the seconds to watch"},
        {{"--ads", "appOpen=nan"}, "--ads appOpen=nan: takes the seconds"},
        {{"--ads", "speed=2"}, "--ads speed=2: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        app::ParseResult result = app::ParseCommandLine(c.arguments);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(result.options.has_value()) << result.error;
        } else {
            EXPECT_FALSE(result.options.has_value());
            // A reason may be just a fragment, since it is searched for anywhere in the error.
            EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        }
    }
}

TEST(AdsFlag, SetsOnlyWhatItNamesOverTheConfiguredSettings) {
    app::ParseResult result =
        app::ParseCommandLine({"--ads", "fill=0.25,latency=0.5-3", "--ads", "offline=1"});
    ASSERT_TRUE(result.options) << result.error;
    engine::ads::AdNetworkSettings settings;
    // Set before ApplyTo, so that an override writing keys the flag did not name would show below.
    settings.displayFail = 0.4f;  // as config.json might say
    result.options->ads.ApplyTo(settings);
    EXPECT_EQ(settings.fill, 0.25f);
    EXPECT_EQ(settings.latencyMin, 0.5f);
    EXPECT_EQ(settings.latencyMax, 3.0f);
    EXPECT_TRUE(settings.offline) << "a second --ads adds to the first";
    EXPECT_EQ(settings.displayFail, 0.4f) << "untouched";
    EXPECT_EQ(settings.rewarded, engine::ads::AdNetworkSettings{}.rewarded);
}

TEST(AdsFlag, BadValueIsABadCommandLine) {
    std::string output;
    EXPECT_EQ(testing_support::RunGameBinary("--headless --frames 1 --ads fill=2", output, true),
              2);
    EXPECT_NE(output.find("--ads fill=2: takes a share from 0 to 1"), std::string::npos) << output;
    EXPECT_NE(output.find("usage: stackserve"), std::string::npos) << output;
}

TEST(AdsFlag, RunReportsItsAdverts) {
    testing_support::TempDir data;
    std::string output;
    ASSERT_EQ(testing_support::RunGameBinary("--headless --scene 1 --frames 30 --ads offline=1 "
                                             "--report json --data-dir " +
                                                 data.Path(),
                                             output),
              0);
    // The pattern stops before the number of failed loads, which this test leaves open; with
    // offline=1 no advert can be shown.
    EXPECT_NE(output.find(R"("ads":{"shown":0,"rewarded":0,"failedLoads":)"), std::string::npos)
        << output;
    EXPECT_NE(output.find(R"(,"secondsShown":0.000})"), std::string::npos) << output;
}

TEST(AdsFlag, BrokenConfigStopsTheGameAndTheChecker) {
    testing_support::TempDir content;
    testing_support::TempDir data;
    std::filesystem::copy(STACKSERVE_CONTENT_DIR, content.Path(),
                          std::filesystem::copy_options::recursive);
    testing_support::WriteTextFile(content.Path() + "/config.json",
                                   R"({"ads": {"mediationInterstitial": "xyz"}})");
    // The element type is std::string so that `run + " --content "` joins text; two plain literals
    // cannot be added. Playing and checking must both stop on the same message.
    for (const std::string run : {"--headless --frames 1", "--check-content"}) {
        SCOPED_TRACE(run);
        std::string output;
        EXPECT_EQ(
            testing_support::RunGameBinary(
                run + " --content " + content.Path() + " --data-dir " + data.Path(), output, true),
            1);
        EXPECT_NE(output.find("config.json: ads.mediationInterstitial: needs an ad unit id"),
                  std::string::npos)
            << output;
    }
}

}  // namespace
