// Restaurant records and the integer file through the game's save service.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/core/SaveSystem.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

class SaveSystemTest : public testing_support::EngineFixture {
protected:
    std::string SaveLine() const { return engine::DataFolder::Path() + "   save"; }
};

TEST_F(SaveSystemTest, RecordsRoundTripMemberForMember) {
    RestaurantData rich("Restaurant02", 5'000'000'000);
    rich.EmployeeSpeed = 1;
    rich.EmployeeCapacity = 2;
    rich.EmployeeAmount = 3;
    rich.PlayerSpeed = 4;
    rich.PlayerCapacity = 5;
    rich.Profit = 5;
    rich.UnlockCount = 17;
    rich.PaidAmount = 45;
    RestaurantData finished("Restaurant01", -12);
    finished.UnlockCount = 22;
    finished.IsUnlocked = true;

    for (const RestaurantData& record : {rich, finished}) {
        ASSERT_TRUE(SaveSystem::SaveData(record, record.RestaurantID));
        std::optional<RestaurantData> loaded =
            SaveSystem::LoadData<RestaurantData>(record.RestaurantID);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, record);
    }
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant02")->Money, 5'000'000'000);
}

TEST_F(SaveSystemTest, FirstStartGivesDefaultsAndLogsTheFolderOnEveryLoad) {
    LogCapture log;
    EXPECT_EQ(SaveSystem::LoadData<int32_t>("LastSceneIndex"), 0);
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant01").has_value());
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant02").has_value());
    EXPECT_EQ(log.Count(LogLevel::Info, SaveLine()), 3);
    EXPECT_EQ(log.Lines().size(), 3u) << "a missing file is not a problem worth a warning";
}

TEST_F(SaveSystemTest, SavingAgainReplacesTheContent) {
    SaveSystem::SaveData(3, "LastSceneIndex");
    SaveSystem::SaveData(1, "LastSceneIndex");
    EXPECT_EQ(SaveSystem::LoadData<int32_t>("LastSceneIndex"), 1);

    SaveSystem::SaveData(RestaurantData("Restaurant01", 999'999), "Restaurant01");
    SaveSystem::SaveData(RestaurantData("Restaurant01", 7), "Restaurant01");
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->Money, 7);
    EXPECT_EQ(SaveSystem::PathOf("Restaurant01"), engine::DataFolder::Path() + "/Restaurant01.dat");
}

TEST_F(SaveSystemTest, DamagedRecordFallsBackToTheBackupAndAWrongKindToTheDefault) {
    SaveSystem::SaveData(RestaurantData("Restaurant01", 100), "Restaurant01");
    SaveSystem::SaveData(RestaurantData("Restaurant01", 200), "Restaurant01");
    const std::string path = SaveSystem::PathOf("Restaurant01");
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);

    LogCapture log;
    std::optional<RestaurantData> loaded = SaveSystem::LoadData<RestaurantData>("Restaurant01");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->Money, 100) << "the previous good save";
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, path), 1);

    SaveSystem::SaveData(42, "Restaurant03");  // an integer where a record is expected
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant03").has_value());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Restaurant03.dat"), 1);
}

TEST_F(SaveSystemTest, FailedSaveKeepsTheOldRecordAndSaysSo) {
    SaveSystem::SaveData(RestaurantData("Restaurant01", 100), "Restaurant01");
    std::filesystem::create_directory(SaveSystem::PathOf("Restaurant01") + ".tmp");
    LogCapture log;
    EXPECT_FALSE(SaveSystem::SaveData(RestaurantData("Restaurant01", 200), "Restaurant01"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Could not save"), 1);
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->Money, 100);
}

}  // namespace
