// The short soak: the bot plays Restaurant01 for some game minutes, and every unit customers and
// cars paid is found again in the balance or on the piles. tools/reliability-soak runs the long
// one, with memory sampled.
#include <gtest/gtest.h>

#include <regex>
#include <string>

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

TEST(Soak, EveryPaymentIsInTheBalanceOrOnAPileAndNothingGetsStuck) {
    testing_support::TempDir data;
    std::string output;
    ASSERT_EQ(testing_support::RunGameBinary("--headless --autoplay --scene 1 --seconds 900 "
                                             "--report json --data-dir " +
                                                 data.Path(),
                                             output),
              0)
        << output;
    const std::string report = output.substr(output.rfind("{\"scene\""));
    const int64_t paid = Field(report, "moneyPaid");
    EXPECT_GT(paid, 0) << report;
    EXPECT_EQ(paid, Field(report, "moneyCollected") + Field(report, "moneyPaidOnPiles") +
                        Field(report, "moneyLeftBehind"))
        << report;
    // The bot collects: most of what was paid reached the balance.
    EXPECT_GT(Field(report, "moneyCollected"), paid / 2) << report;
    EXPECT_EQ(Field(report, "stuck"), 0) << report;
    // Each progress line carries the live objects, for the long soak to watch.
    EXPECT_TRUE(std::regex_search(output, std::regex("autoplay 15:00 money .* live [1-9][0-9]*\n")))
        << output;
}

// Leaving a restaurant leaves its piles behind: what lay on them is counted apart, not lost
// from the sum, and the second restaurant's payments add to the first's. From the loading scene,
// so adverts and their 100-coin rewards come too, some while the player collects.
TEST(Soak, MoneyOnThePilesOfARestaurantLeftIsCountedAsLeftBehind) {
    testing_support::TempDir data;
    std::string output;
    ASSERT_EQ(
        testing_support::RunGameBinary(
            "--headless --autoplay --seconds 2700 --report json --data-dir " + data.Path(), output),
        0)
        << output;
    const std::string report = output.substr(output.rfind("{\"scene\""));
    ASSERT_NE(report.find("\"name\":\"Restaurant02\""), std::string::npos)
        << "the bot should have moved on to Restaurant02: " << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("\"rewarded\":[1-9]"))) << report;
    EXPECT_EQ(Field(report, "moneyPaid"), Field(report, "moneyCollected") +
                                              Field(report, "moneyPaidOnPiles") +
                                              Field(report, "moneyLeftBehind"))
        << report;
    EXPECT_EQ(Field(report, "stuck"), 0) << report;
}

}  // namespace
