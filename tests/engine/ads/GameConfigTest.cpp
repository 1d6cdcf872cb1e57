// content/config.json: the shipped file's placeholders pass their own checks, each kind of
// mistake is an error naming the file and the field, and a missing file means the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/GameConfig.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteTextFile;

// Writes small config.json texts into temporary folders, reads them with ReadGameConfig and
// compares the settings and the messages that come back. Messages go into a vector the caller
// passes in, while a config is returned whether or not there were mistakes, so one read can be
// checked from both sides. Expected defaults are mostly taken from the engine's own default
// objects instead of being written out as numbers. The last test reaches the config checks through
// the content library's CheckAll, and Joined puts the messages on separate lines for failure
// output.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(GameConfig, ShippedFileHoldsValidPlaceholdersAndTheDefaults) {
    std::vector<std::string> errors;
    const engine::GameConfig config = engine::ReadGameConfig(STACKSERVE_CONTENT_DIR, errors);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    EXPECT_EQ(config.ads.storePageAddress,
              "https://play.google.com/store/apps/details?id=com.stackserve.game");
    EXPECT_EQ(config.ads.mediationSdkKey.size(), 86u);
    const engine::ads::AdNetworkSettings defaults;
    // The shipped file has to agree with the defaults built into the settings struct, so a changed
    // default must be changed in both places.
    EXPECT_EQ(config.network.fill, defaults.fill);
    EXPECT_EQ(config.network.latencyMax, defaults.latencyMax);
    EXPECT_EQ(config.network.appOpenExpiry, defaults.appOpenExpiry);
}

TEST(GameConfig, EachMistakeIsAnErrorNamingTheFileAndTheField) {
    // A key of the right length to spoil in two ways: dropping one letter leaves 85, and adding
    // "!" to those 85 gives 86 again but with a character that is not accepted.
    const std::string key86(86, 'k');
    struct Case {
        std::string body;
        std::string error;  // after "<path>: "
    };
    // Each body holds one mistake, since the loop demands exactly one message. The rewarded id has
    // 17 and 9 digits instead of 16 and 10, so its overall length is right and only the slash is
    // misplaced. The appOpen id is well formed but is held against the default banner id, as its
    // body sets none.
    const Case cases[] = {
        {R"({"ads": {"banner": "ca-app-pub-123/456"}})", "ads.banner: needs an ad unit id"},
        {R"({"ads": {"rewarded": "ca-app-pub-00000000000000001/100000000"}})",
         "ads.rewarded: needs an ad unit id"},
        {R"({"ads": {"appOpen": "ca-app-pub-1111111111111111/1000000005"}})",
         "ads.appOpen: its publisher number 1111111111111111 is not the banner's"},
        {R"({"ads": {"sdkKey": ")" + key86.substr(1) + R"("}})", "ads.sdkKey: needs an 86"},
        {R"({"ads": {"sdkKey": ")" + key86.substr(1) + R"(!"}})", "ads.sdkKey: needs an 86"},
        {R"({"ads": {"mediationRewarded": "00000000000000B2"}})",
         "ads.mediationRewarded: needs an ad unit id of 16 lowercase"},
        {R"({"ads": {"storePage": 12}})", "ads.storePage: needs an https://"},
        {R"({"ads": {"bannerId": "x"}})", "ads.bannerId: unknown key"},
        {R"({"network": {"fil": 0.5}})", "network.fil: unknown key"},
        {R"({"network": {"fill": 1.5}})", "network.fill: out of range"},
        {R"({"network": {"displayFail": "often"}})", "network.displayFail: needs a number"},
        {R"({"network": {"latency": [2, 1]}})", "network.latency: needs seconds"},
        {R"({"network": {"rewarded": 0}})", "network.rewarded: out of range"},
        {R"({"network": {"appOpenExpiry": -1}})", "network.appOpenExpiry: out of range"},
        {R"({"network": {"offline": 1}})", "network.offline: needs true or false"},
        {R"({"adverts": {}})", "adverts: unknown section"},
        {R"({"ads": [1]})", "ads: needs an object"},
        {R"({"ads": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TempDir folder;
        WriteTextFile(folder.Path() + "/config.json", c.body);
        std::vector<std::string> errors;
        engine::ReadGameConfig(folder.Path(), errors);
        // Stops the test on a wrong count, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        // rfind with start position 0 matches only at the beginning, so this is a prefix test: the
        // message must open with the path and the field but may go on with more detail.
        EXPECT_EQ(errors[0].rfind(folder.Path() + "/config.json: " + c.error, 0), 0u) << errors[0];
    }
}

TEST(GameConfig, BadValueKeepsItsDefaultWhileTheOthersAreTaken) {
    TempDir folder;
    // Only fill is wrong. The single latency number stands for both ends of the range, and the
    // splash id shares its publisher number with the banner of the same file, so neither adds an
    // error.
    WriteTextFile(folder.Path() + "/config.json",
                  R"({"network": {"fill": 7, "displayFail": 0.5, "latency": 1.25},
                      "ads": {"banner": "ca-app-pub-1234567890123456/0000000001",
                              "splash": "ca-app-pub-1234567890123456/0000000003"}})");
    std::vector<std::string> errors;
    const engine::GameConfig config = engine::ReadGameConfig(folder.Path(), errors);
    EXPECT_EQ(errors.size(), 1u) << Joined(errors);
    EXPECT_EQ(config.network.fill, engine::ads::AdNetworkSettings{}.fill);
    EXPECT_EQ(config.network.displayFail, 0.5f);
    EXPECT_EQ(config.network.latencyMin, 1.25f);
    EXPECT_EQ(config.network.latencyMax, 1.25f);
    EXPECT_EQ(config.ads.interstitialUnitIdSplash, "ca-app-pub-1234567890123456/0000000003");
}

TEST(GameConfig, MissingFileMeansTheDefaultsWithOneWarning) {
    TempDir folder;
    engine::LogCapture log;
    std::vector<std::string> errors;
    const engine::GameConfig config = engine::ReadGameConfig(folder.Path(), errors);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    // A missing file is told through the log and not through the errors, so a caller that stops on
    // errors still runs with the defaults.
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "config.json is missing"), 1);
    EXPECT_EQ(config.ads.bannerUnitId, engine::DefaultGameConfig().ads.bannerUnitId);
    std::vector<std::string> defaultErrors;
    // An empty object gives the same key as no file at all, this time with the file present.
    WriteTextFile(folder.Path() + "/config.json", "{}");
    EXPECT_EQ(engine::ReadGameConfig(folder.Path(), defaultErrors).ads.mediationSdkKey,
              config.ads.mediationSdkKey);
    EXPECT_TRUE(defaultErrors.empty()) << "every key is optional";
}

class GameConfigCheckTest : public testing_support::EngineFixture {};

TEST_F(GameConfigCheckTest, ContentCheckerReportsConfigErrors) {
    engine::ContentLibrary& library = UseContent({"Main"});
    // A valid, empty scene gives the checker nothing else to complain about, so the one error
    // counted below is the config's.
    WriteContent("scenes/Main.json", R"({"objects": []})");
    WriteContent("config.json", R"({"ads": {"sdkKey": "short"}})");
    const std::vector<std::string> errors = library.CheckAll();
    ASSERT_EQ(errors.size(), 1u) << Joined(errors);
    EXPECT_NE(errors[0].find("config.json: ads.sdkKey"), std::string::npos) << errors[0];
}

}  // namespace
