// Restaurant records and the integer file through the game's save service.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/platform/Bytes.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"
#include "game/core/SaveSystem.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

class SaveSystemTest : public testing_support::EngineFixture {
protected:
    // The log line is matched in full, so the three spaces before "save" matter.
    std::string SaveLine() const { return engine::DataFolder::Path() + "   save"; }
};

TEST_F(SaveSystemTest, RecordsRoundTripMemberForMember) {
    // The amount needs more than 32 bits, which would expose a narrowed money field. The levels
    // stay within 0 to 5, since loading clamps anything outside that range.
    RestaurantData rich("Restaurant02", 5'000'000'000);
    rich.EmployeeSpeed = 1;
    rich.EmployeeCapacity = 2;
    rich.EmployeeAmount = 3;
    rich.PlayerSpeed = 4;
    rich.PlayerCapacity = 5;
    rich.Profit = 5;
    rich.UnlockCount = 17;
    rich.PaidAmount = 45;
    RestaurantData finished("Restaurant01", 0);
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
    // An integer has a natural default of 0, but a missing record comes back empty, which leaves
    // the starting money to the caller.
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant01").has_value());
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant02").has_value());
    // Three loads, three folder lines, whatever kind of value was asked for.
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
    // The second save is what turns the record with 100 into the backup; after a single save there
    // would be nothing to fall back to.
    SaveSystem::SaveData(RestaurantData("Restaurant01", 200), "Restaurant01");
    const std::string path = SaveSystem::PathOf("Restaurant01");
    // Cutting off the last three bytes leaves a file that is present but incomplete.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);

    LogCapture log;
    std::optional<RestaurantData> loaded = SaveSystem::LoadData<RestaurantData>("Restaurant01");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->Money, 100) << "the previous good save";
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, path), 1);

    // The file itself is intact, only of another kind. It was saved once, so there is no backup
    // either and the load comes back empty.
    SaveSystem::SaveData(42, "Restaurant03");  // an integer where a record is expected
    EXPECT_FALSE(SaveSystem::LoadData<RestaurantData>("Restaurant03").has_value());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Restaurant03.dat"), 1);
}

TEST_F(SaveSystemTest, FailedSaveKeepsTheOldRecordSaysSoAndIsCounted) {
    SaveSystem::SaveData(RestaurantData("Restaurant01", 100), "Restaurant01");
    // The counters run on for the whole process, so the test compares differences and not totals.
    const SaveSystem::Stats before = SaveSystem::RunStats();
    // The hook is asked before each file call: a non-zero errno makes that call fail and 0 lets it
    // through. Here each write fails as if the disk were full.
    engine::SetSaveCallHook(
        [](std::string_view call, const std::string&) { return call == "write" ? ENOSPC : 0; });
    LogCapture log;
    EXPECT_FALSE(SaveSystem::SaveData(RestaurantData("Restaurant01", 200), "Restaurant01"));
    // The hook is global, so it is removed before the record is read back and before other tests
    // run.
    engine::SetSaveCallHook({});
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Could not save"), 1);
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->Money, 100);
    // A failed save counts as a save as well as a failure.
    EXPECT_EQ(SaveSystem::RunStats().saves, before.saves + 1);
    EXPECT_EQ(SaveSystem::RunStats().failures, before.failures + 1);
}

// A Restaurant01 record holding `money`, written by the save service and moved to `to`.
void PlaceRecord(int64_t money, const std::string& to) {
    // Saving under the name Scratch and then renaming puts the record in place without going
    // through a save of Restaurant01, which could move its backup. The rename needs `to` on the
    // same file system as the data folder.
    SaveSystem::SaveData(RestaurantData("Restaurant01", money), "Scratch");
    std::filesystem::rename(SaveSystem::PathOf("Scratch"), to);
}

// Money of a record file read on its own, through a copy so nothing touches the original.
std::optional<int64_t> MoneyIn(const std::string& file) {
    namespace fs = std::filesystem;
    LogCapture quiet;
    std::error_code ignored;
    // Leftovers of an earlier probe must go first. copy_file refuses to overwrite an existing
    // file, and an old Probe backup could answer in place of an unusable copy.
    for (const auto& entry : fs::directory_iterator(engine::DataFolder::Path())) {
        if (entry.path().filename().string().starts_with("Probe")) {
            fs::remove_all(entry.path(), ignored);
        }
    }
    // A file that is not there gives the same empty result as one that holds no usable record.
    if (!fs::copy_file(file, SaveSystem::PathOf("Probe"), ignored)) {
        return std::nullopt;
    }
    std::optional<RestaurantData> record = SaveSystem::LoadData<RestaurantData>("Probe");
    return record ? std::optional<int64_t>(record->Money) : std::nullopt;
}

// A record with one byte too many: the checksum holds, the contents are not a record.
void WriteRecordWithBadContents(const std::string& path) {
    // Follows the layout of a saved record: the name, the money, eight 32-bit numbers and one
    // flag. If the saved layout changes, this has to change with it, or the file would be wrong
    // for another reason than the extra byte.
    engine::ByteWriter writer;
    writer.WriteString("Restaurant01");
    writer.WriteInt64(9999);
    for (int i = 0; i < 8; ++i) {
        writer.WriteInt32(0);
    }
    writer.WriteBool(false);
    // This second flag is the byte too many.
    writer.WriteBool(false);
    // Encoding after the extra byte is added gives the file a matching checksum, so only reading
    // the contents can reveal the problem.
    const auto bytes = engine::EncodeSaveFile("REST", writer.Data());
    testing_support::WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

// Every way the main file can be wrong, against every state of its backup: what loads, what
// the log says, and that the good copy is still good after two more saves.
TEST_F(SaveSystemTest, LoadFallsBackToAGoodBackupWhateverHappenedToTheMainFile) {
    namespace fs = std::filesystem;
    struct MainCase {
        const char* name;
        std::function<void(const std::string& path, const std::string& outside)> place;
        const char* says;  // with a good backup; empty: nothing
        // True when the file is sound but opening it is made to fail. The problem is then logged
        // as an error, and saves are refused so that a file which may be good is not replaced.
        bool readError;
    };
    const MainCase mains[] = {
        {"missing", [](const std::string&, const std::string&) {}, "is missing", false},
        {"damaged",
         [](const std::string& path, const std::string&) {
             // Shorter than a save file can be, hence the "too short" text expected below.
             testing_support::WriteTextFile(path, "garbage");
         },
         "is unusable (too short", false},
        {"unreadable", [](const std::string& path, const std::string&) { PlaceRecord(7777, path); },
         "could not be read (cannot open", true},
        {"a pipe", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0644); },
         "it is a pipe", false},
        {"a folder",
         [](const std::string& path, const std::string&) { fs::create_directory(path); },
         "it is a folder", false},
        {"a dangling link",
         [](const std::string& path, const std::string&) {
             fs::create_symlink(path + ".nowhere", path);
         },
         "it is a link", false},
        {"a link outside the folder",
         [](const std::string& path, const std::string& outside) {
             // The target is a valid record holding 9999, so following the link would show up as
             // that amount in the loaded money.
             fs::create_symlink(outside, path);
         },
         "it is a link", false},
        {"a record with bad contents",
         [](const std::string& path, const std::string&) { WriteRecordWithBadContents(path); },
         "not a restaurant record", false},
    };
    enum class Backup { Good, Missing, Damaged };
    for (const MainCase& main : mains) {
        // Eight states of the main file times three of the backup, each run from an empty start.
        // The trace names the pair that failed.
        for (Backup backup : {Backup::Good, Backup::Missing, Backup::Damaged}) {
            SCOPED_TRACE(std::string("main ") + main.name + ", backup " +
                         (backup == Backup::Good      ? "good"
                          : backup == Backup::Missing ? "missing"
                                                      : "damaged"));
            const std::string path = SaveSystem::PathOf("Restaurant01");
            testing_support::TempDir elsewhere;
            const std::string outside = elsewhere.Path() + "/foreign.dat";
            PlaceRecord(9999, outside);
            // Kept to prove at the end of the pass that the linked file was not changed.
            const std::string outsideBytes = testing_support::ReadTextFile(outside);
            main.place(path, outside);
            if (backup == Backup::Good) {
                PlaceRecord(4444, path + ".bak");
            } else if (backup == Backup::Damaged) {
                testing_support::WriteTextFile(path + ".bak", "junk");
            }
            // Read only in the case that needs it: opening a pipe with no writer would block, and
            // a folder has no bytes to read.
            const std::string mainBytes = main.readError ? testing_support::ReadTextFile(path) : "";

            LogCapture log;
            if (main.readError) {
                // Only the main file is refused, so the backup can still be opened. The hook
                // refers to the local path and must be cleared before this pass ends.
                engine::SetSaveCallHook([&](std::string_view call, const std::string& file) {
                    return call == "open" && file == path ? EACCES : 0;
                });
            }
            std::optional<RestaurantData> loaded =
                SaveSystem::LoadData<RestaurantData>("Restaurant01");
            // With neither file there, this is simply a first start, the one combination that must
            // not log a problem.
            const bool silentFreshStart =
                std::string(main.name) == "missing" && backup == Backup::Missing;
            if (backup == Backup::Good) {
                ASSERT_TRUE(loaded.has_value());
                EXPECT_EQ(loaded->Money, 4444);
            } else {
                EXPECT_FALSE(loaded.has_value()) << "the manager starts at its starting money";
            }
            const LogLevel level = main.readError ? LogLevel::Error : LogLevel::Warning;
            // The empty text matches any line, so in the silent case this demands that there are
            // no warnings at all.
            EXPECT_EQ(log.CountContaining(level, silentFreshStart ? "" : main.says),
                      silentFreshStart ? 0 : 1);

            // Two more saves of what was loaded, as the game makes them.
            const RestaurantData playing = loaded.value_or(RestaurantData("Restaurant01", 1000));
            // Two saves are needed because the first replaces the main file and the second moves
            // that good record into the backup. Afterwards both hold the same money.
            for (int save = 0; save < 2; ++save) {
                EXPECT_EQ(SaveSystem::SaveData(playing, "Restaurant01"), !main.readError);
            }
            // Cleared only now, so that the saves above also met the unreadable file.
            engine::SetSaveCallHook({});
            if (main.readError) {
                EXPECT_EQ(testing_support::ReadTextFile(path), mainBytes) << "left alone";
                // The refused saves leave the backup as it was: 4444 if it was good, otherwise
                // still nothing usable.
                EXPECT_EQ(MoneyIn(path + ".bak"),
                          backup == Backup::Good ? std::optional<int64_t>(4444) : std::nullopt);
            } else {
                EXPECT_EQ(MoneyIn(path), playing.Money);
                EXPECT_EQ(MoneyIn(path + ".bak"), playing.Money);
                // symlink_status does not follow links, so this fails if a link is still there.
                // The save has to put a real file in its place.
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path + ".bak")));
            }
            EXPECT_EQ(testing_support::ReadTextFile(outside), outsideBytes)
                << "nothing is written through a link";

            std::error_code ignored;
            // The prefix also catches the backup and other files beside the record, so nothing
            // leaks into the next pass. remove_all is used because the entry may be a folder.
            for (const auto& entry : fs::directory_iterator(engine::DataFolder::Path())) {
                if (entry.path().filename().string().starts_with("Restaurant01")) {
                    fs::remove_all(entry.path(), ignored);
                }
            }
        }
    }
}

// Only a real record may push out the backup, even when the bad one appears mid-run.
TEST_F(SaveSystemTest, SavingOverARecordWithBadContentsKeepsTheBackup) {
    const std::string path = SaveSystem::PathOf("Restaurant01");
    PlaceRecord(4444, path + ".bak");
    // The checksum of this file is right, so a check of the file alone would take it for good and
    // let it replace the backup with 4444.
    WriteRecordWithBadContents(path);
    ASSERT_TRUE(SaveSystem::SaveData(RestaurantData("Restaurant01", 5), "Restaurant01"));
    EXPECT_EQ(MoneyIn(path + ".bak"), 4444);
    EXPECT_EQ(MoneyIn(path), 5);
}

// A valid file can still hold values no play reaches; each is clamped, the rest kept, and the
// record gets one warning.
TEST_F(SaveSystemTest, OutOfRangeValuesAreClampedWithOneWarningPerRecord) {
    struct Case {
        const char* name;
        std::function<void(RestaurantData&)> set;
        std::function<void(RestaurantData&)> expect;  // applied to the record as saved
        const char* says;
    };
    // Levels are held to 0 to 5 and money to 0 to MaxMoney, while purchases and payments are
    // raised to 0 when negative. The last row shows that MaxMoney itself is allowed and logs
    // nothing.
    const Case cases[] = {
        {"millions of employees", [](auto& d) { d.EmployeeAmount = 2'000'000; },
         [](auto& d) { d.EmployeeAmount = MaxUpgradeLevel; }, "EmployeeAmount 2000000 to 5"},
        {"the largest level", [](auto& d) { d.Profit = INT32_MAX; },
         [](auto& d) { d.Profit = MaxUpgradeLevel; }, "Profit 2147483647 to 5"},
        {"negative levels",
         [](auto& d) {
             // Four bad fields at once, three too low and one too high, must be joined in a single
             // warning in the order of the text below.
             d.EmployeeSpeed = -1;
             d.EmployeeCapacity = -2;
             d.PlayerSpeed = 6;
             d.PlayerCapacity = -3;
         },
         [](auto& d) {
             d.EmployeeSpeed = 0;
             d.EmployeeCapacity = 0;
             d.PlayerSpeed = 5;
             d.PlayerCapacity = 0;
         },
         "EmployeeSpeed -1 to 0, EmployeeCapacity -2 to 0, PlayerSpeed 6 to 5, PlayerCapacity "
         "-3 to 0"},
        {"negative purchases", [](auto& d) { d.UnlockCount = -5; },
         [](auto& d) { d.UnlockCount = 0; }, "UnlockCount -5 to 0"},
        {"negative payment", [](auto& d) { d.PaidAmount = -1; }, [](auto& d) { d.PaidAmount = 0; },
         "PaidAmount -1 to 0"},
        {"money near the 64-bit limit", [](auto& d) { d.Money = INT64_MAX - 10; },
         [](auto& d) { d.Money = MaxMoney; }, "Money 9223372036854775797 to 1000000000000000"},
        {"negative money", [](auto& d) { d.Money = -12; }, [](auto& d) { d.Money = 0; },
         "Money -12 to 0"},
        {"at the ceiling", [](auto& d) { d.Money = MaxMoney; }, [](auto&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These values are all in range, so comparing the whole record later also proves that the
        // untouched fields survive the clamping.
        RestaurantData record("Restaurant01", 300);
        record.EmployeeSpeed = 2;
        record.UnlockCount = 4;
        record.PaidAmount = 20;
        record.IsUnlocked = true;
        c.set(record);
        // Copied after the bad values are set, so `expect` only has to correct the fields that
        // loading should change.
        RestaurantData expected = record;
        c.expect(expected);
        // Saving writes the values as they are; the clamping happens on load, which is why the
        // capture starts after this line.
        ASSERT_TRUE(SaveSystem::SaveData(record, "Restaurant01"));

        LogCapture log;
        std::optional<RestaurantData> loaded = SaveSystem::LoadData<RestaurantData>("Restaurant01");
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, expected);
        const bool clamped = std::string(c.says) != "";
        // The folder line appears on each load, so 2 means one warning and 1 means none.
        EXPECT_EQ(log.Lines().size(), clamped ? 2u : 1u) << "the folder line, then one warning";
        EXPECT_EQ(log.CountContaining(LogLevel::Warning,
                                      std::string("clamped ") + c.says + " and kept the rest"),
                  clamped ? 1 : 0);
    }
}

}  // namespace
