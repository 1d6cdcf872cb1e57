// The short soak: the bot plays on from near the end of Restaurant01 into Restaurant02 with
// adverts and their rewards, and every unit customers and cars paid is found again in the
// balance, on the piles, or on the piles of the restaurant it left. tools/reliability-soak runs
// the ten-hour one, with memory sampled.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include "app/App.h"
#include "engine/platform/DataFolder.h"
#include "game/core/RestaurantData.h"
#include "game/core/SaveSystem.h"
#include "tests/support/EngineFixture.h"

namespace {

int64_t Field(const std::string& report, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(report, match, std::regex("\"" + name + "\":(-?[0-9]+)"))) {
        ADD_FAILURE() << name << " missing from " << report;
        return -1;
    }
    return std::stoll(match[1]);
}

// Runs the game in this process from the loading scene with autoplay; the whole output.
std::string Soak(const testing_support::TempDir& data, double seconds) {
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seconds = seconds;
    options.dataDir = data.Path();
    options.reportJson = true;
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    const int code = app::RunGame(options);
    std::cout.rdbuf(previous);
    engine::DataFolder::Unlock();
    EXPECT_EQ(code, 0);
    return captured.str();
}

TEST(Soak, EveryPaymentIsInTheBalanceOnAPileOrLeftOnThePilesOfARestaurantLeft) {
    testing_support::TempDir data;
    // One purchase short of finishing Restaurant01, with the money for it: the bot finishes it,
    // serves on for a while and moves on to Restaurant02.
    ASSERT_TRUE(engine::DataFolder::Initialize(data.Path()));
    game::RestaurantData record("Restaurant01", 20000);
    record.UnlockCount = 30;
    record.IsUnlocked = true;
    ASSERT_TRUE(game::SaveSystem::SaveData(record, "Restaurant01"));
    ASSERT_TRUE(game::SaveSystem::SaveData(1, "LastSceneIndex"));

    const std::string output = Soak(data, 1200);
    const size_t at = output.rfind("{\"scene\"");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string report = output.substr(at);
    ASSERT_NE(report.find("\"name\":\"Restaurant02\""), std::string::npos)
        << "the bot should have moved on to Restaurant02: " << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("\"rewarded\":[1-9]"))) << report;
    const int64_t paid = Field(report, "moneyPaid");
    EXPECT_GT(paid, 0) << report;
    EXPECT_EQ(paid, Field(report, "moneyCollected") + Field(report, "moneyPaidOnPiles") +
                        Field(report, "moneyLeftBehind"))
        << report;
    EXPECT_GT(Field(report, "moneyCollected"), paid / 2) << "the bot collects: " << report;
    EXPECT_EQ(Field(report, "stuck"), 0) << report;
    // Each progress line carries the live objects, for the long soak to watch.
    EXPECT_TRUE(std::regex_search(output, std::regex("autoplay 10:00 money .* live [1-9][0-9]*\n")))
        << output;
}

// From a fresh save through Restaurant01 into Restaurant02: 100-coin rewards come while the
// player collects, and they are no collection. Some 45 game minutes, so it is left to the
// normal build: the sanitizers run the shorter one above.
TEST(Soak, ARewardGrantedWhileThePlayerCollectsIsNotCountedAsCollected) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "45 game minutes are too slow under the sanitizers";
#endif
    testing_support::TempDir data;
    const std::string output = Soak(data, 2700);
    const size_t at = output.rfind("{\"scene\"");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string report = output.substr(at);
    ASSERT_NE(report.find("\"name\":\"Restaurant02\""), std::string::npos) << report;
    EXPECT_EQ(Field(report, "moneyPaid"), Field(report, "moneyCollected") +
                                              Field(report, "moneyPaidOnPiles") +
                                              Field(report, "moneyLeftBehind"))
        << report;
}

}  // namespace
