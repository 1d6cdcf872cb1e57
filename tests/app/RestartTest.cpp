// Quitting at any moment and starting again: the purchases, the upgrade levels, the share paid
// toward the station for sale and the balance come back as the run that quit saved them, in
// the real game binary. Money still lying on piles is not saved, by design.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "engine/platform/DataFolder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::RestaurantData;

const char* const UpgradeNames[] = {"EmployeeSpeed", "EmployeeCapacity", "EmployeeAmount",
                                    "PlayerSpeed",   "PlayerCapacity",   "Profit"};

// Runs the game headless on `dataDir`; the report line, or "" (a test failure) when the run
// failed or printed none.
std::string RunAndReport(const std::string& arguments, const std::string& dataDir) {
    std::string output;
    const int code = testing_support::RunGameBinary(
        "--headless --scene 1 --report json " + arguments + " --data-dir " + dataDir, output);
    EXPECT_EQ(code, 0) << arguments << "\n" << output;
    const size_t start = output.rfind("{\"scene\"");
    EXPECT_NE(start, std::string::npos) << "no report in: " << output;
    return start == std::string::npos ? std::string() : output.substr(start);
}

// An integer field of a report; -1 (a test failure) when it is missing.
int64_t Field(const std::string& report, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(report, match, std::regex("\"" + name + "\":(-?[0-9]+)"))) {
        ADD_FAILURE() << name << " missing from " << report;
        return -1;
    }
    return std::stoll(match[1].str());
}

// What a restart must bring back, as the report shows it.
struct Progress {
    int64_t money = 0;
    int64_t purchases = 0;
    bool finished = false;
    int64_t upgrades[6] = {};
    bool operator==(const Progress&) const = default;
};

Progress ProgressOf(const std::string& report) {
    Progress progress;
    progress.money = Field(report, "money");
    progress.purchases = Field(report, "purchases");
    progress.finished = report.find("\"finished\":true") != std::string::npos;
    for (int index = 0; index < 6; ++index) {
        progress.upgrades[index] = Field(report, UpgradeNames[index]);
    }
    return progress;
}

std::ostream& operator<<(std::ostream& out, const Progress& progress) {
    out << "money " << progress.money << ", purchases " << progress.purchases
        << (progress.finished ? ", finished" : "") << ", upgrades";
    for (int64_t level : progress.upgrades) {
        out << " " << level;
    }
    return out;
}

std::optional<RestaurantData> SavedRecord(const std::string& dataDir) {
    EXPECT_TRUE(engine::DataFolder::Initialize(dataDir));
    return game::SaveSystem::LoadData<RestaurantData>("Restaurant01");
}

TEST(Restart, AutoplayThenPlainPlayStartsFromWhatTheFirstRunSaved) {
    struct Case {
        const char* moment;
        std::optional<RestaurantData> startFrom;  // the record the first run finds, if any
        int autoplaySeconds;
        bool (*reached)(const RestaurantData&);  // the first run did stop at that moment
    };
    RestaurantData rich("Restaurant01", 20000);
    // The last two of the 31 purchases to go, and the money for them but not for upgrades.
    RestaurantData nearlyDone("Restaurant01", 900);
    nearlyDone.UnlockCount = 29;
    const Case cases[] = {
        {"halfway through paying for the first station", std::nullopt, 3,
         [](const RestaurantData& r) { return r.UnlockCount == 0 && r.PaidAmount > 0; }},
        {"a few stations in", std::nullopt, 30,
         [](const RestaurantData& r) { return r.UnlockCount > 1 && !r.IsUnlocked; }},
        {"with upgrades bought", rich, 40,
         [](const RestaurantData& r) {
             return r.EmployeeSpeed + r.EmployeeCapacity + r.EmployeeAmount + r.PlayerSpeed +
                        r.PlayerCapacity + r.Profit >
                    0;
         }},
        {"every station bought", nearlyDone, 60,
         [](const RestaurantData& r) { return r.IsUnlocked; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        testing_support::TempDir data;
        if (c.startFrom) {
            ASSERT_TRUE(engine::DataFolder::Initialize(data.Path()));
            ASSERT_TRUE(game::SaveSystem::SaveData(*c.startFrom, "Restaurant01"));
        }
        // The shipped build with Restaurant01 alone: a bot that finished it would travel on.
        testing_support::TempDir content;
        std::filesystem::copy(STACKSERVE_CONTENT_DIR, content.Path(),
                              std::filesystem::copy_options::recursive);
        testing_support::WriteTextFile(
            content.Path() + "/build.json",
            std::regex_replace(testing_support::ReadTextFile(content.Path() + "/build.json"),
                               std::regex(R"("scenes": \[[^\]]*\])"),
                               R"("scenes": ["Loading", "Restaurant01"])"));
        const std::string first =
            RunAndReport("--content " + content.Path() + " --autoplay --seconds " +
                             std::to_string(c.autoplaySeconds),
                         data.Path());
        const std::optional<RestaurantData> quit = SavedRecord(data.Path());
        ASSERT_TRUE(quit.has_value()) << "quitting saved nothing";
        EXPECT_TRUE(c.reached(*quit)) << "the first run stopped elsewhere: " << first;
        EXPECT_EQ(quit->Money, Field(first, "money")) << "the report shows what was saved";

        const std::string second = RunAndReport("--seconds 2", data.Path());
        EXPECT_EQ(ProgressOf(second), ProgressOf(first))
            << "money on piles (" << Field(first, "moneyOnPiles") << ") stays behind";
        const std::optional<RestaurantData> again = SavedRecord(data.Path());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->PaidAmount, quit->PaidAmount);
        EXPECT_TRUE(*again == *quit) << "the whole record comes back unchanged";
    }
}

class RestartInProcessTest : public testing_support::EngineFixture {};

TEST_F(RestartInProcessTest, HalfPaidStationComesBackWithTheRemainingPriceOnThePayPoint) {
    struct Case {
        int32_t unlockCount;
        int32_t paidAmount;
        const char* remaining;  // price 75, then 80
        float fill;
    };
    for (const Case& c : {Case{0, 74, "1", 74.0f / 75.0f}, Case{1, 30, "50", 30.0f / 80.0f}}) {
        SCOPED_TRACE(c.remaining);
        RestaurantData record("Restaurant01", 500);
        record.UnlockCount = c.unlockCount;
        record.PaidAmount = c.paidAmount;
        ASSERT_TRUE(game::SaveSystem::SaveData(record, "Restaurant01"));
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(2);
        game::RestaurantManager& manager = *game::RestaurantManager::Instance();
        EXPECT_EQ(manager.PaidAmount(), c.paidAmount);
        EXPECT_EQ(manager.GetMoney(), 500);
        EXPECT_EQ(
            Object("CounterArea/PayPoint/Hud/Anchor/Price").GetComponent<engine::UiText>()->Text(),
            c.remaining);
        EXPECT_FLOAT_EQ(Object("CounterArea/PayPoint/Hud/Anchor/Fill")
                            .GetComponent<engine::UiImage>()
                            ->FillAmount(),
                        c.fill);
    }
}

}  // namespace
