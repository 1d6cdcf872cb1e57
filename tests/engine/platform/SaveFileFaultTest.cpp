// I/O faults under saves and settings: every open, write, fsync and rename of a save or of the
// settings file fails in turn with a full disk, an I/O error and a refused permission. The old
// file must stay as it was, the failure must be an error and never a success, nothing may be
// left behind for long, and the next save must work again.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Bytes.h"
#include "engine/platform/SaveFile.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<uint8_t> Payload(int32_t coins) {
    ByteWriter writer;
    writer.WriteInt32(coins);
    return writer.Data();
}

struct HookGuard {
    explicit HookGuard(SaveCallHook hook) { SetSaveCallHook(std::move(hook)); }
    ~HookGuard() { SetSaveCallHook({}); }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;
};

struct SaveLogGuard {
    SaveLogGuard() { SetSaveLogEnabled(true); }
    ~SaveLogGuard() { SetSaveLogEnabled(false); }
};

std::string Role(const std::string& file, const std::string& path) {
    if (file == path) {
        return "main";
    }
    if (file == path + ".bak") {
        return "bak";
    }
    if (file.find(".tmp.") != std::string::npos) {
        return "temp";
    }
    return "folder";
}

// One call of a save as the hook sees it, and what failing it means for the save.
struct FaultPoint {
    const char* call;  // "<call> <file>"
    enum Outcome {
        Fails,             // the save fails and the old file stays
        FailsAfterRename,  // the save fails; the file is new but its folder is not flushed
        Succeeds,          // the save does without the call (the current file is not backed up)
    } outcome;
};

// A save (or settings write) over `path` whose old contents `arrange` puts in place.
struct Target {
    const char* name;
    std::string fileName;
    std::function<void(const std::string& path)> arrange;
    std::function<bool(const std::string& path)> save;
    std::vector<FaultPoint> table;  // the calls of `save` that the faults aim at, in order
};

bool IsFaultCall(std::string_view call) {
    return call == "open" || call == "write" || call == "fsync" || call == "rename";
}

std::vector<Target> Targets() {
    using O = FaultPoint::Outcome;
    return {
        {"save file",
         "Restaurant01.dat",
         [](const std::string& path) {
             ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(1)));
             ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(2)));
         },
         [](const std::string& path) { return WriteSaveFile(path, "REST", Payload(3)); },
         {{"open temp", O::Fails},
          {"write temp", O::Fails},
          {"fsync temp", O::Fails},
          {"open main", O::Succeeds},
          {"open temp", O::Fails},
          {"write temp", O::Fails},
          {"fsync temp", O::Fails},
          {"rename bak", O::Fails},
          {"rename main", O::Fails},
          {"open folder", O::FailsAfterRename},
          {"fsync folder", O::FailsAfterRename}}},
        {"settings file",
         "settings.json",
         [](const std::string& path) { SettingsStore(path).SetInt("coins", 2); },
         // A start and one change, which the store writes at once; it says how it went in
         // the log only.
         [](const std::string& path) {
             SettingsStore store(path);
             store.SetInt("coins", store.GetInt("coins", 0) + 1);
             return true;
         },
         {{"open main", O::Fails},  // unreadable at start: the store never writes over it
          {"open temp", O::Fails},
          {"write temp", O::Fails},
          {"fsync temp", O::Fails},
          {"rename main", O::Fails},
          {"open folder", O::FailsAfterRename},
          {"fsync folder", O::FailsAfterRename}}},
    };
}

// The faults' calls of `save`, in order, as "<call> <role>".
std::vector<std::string> FaultCallsOf(const Target& target) {
    TempDir folder;
    const std::string path = folder.Path() + "/" + target.fileName;
    target.arrange(path);
    std::vector<std::string> calls;
    HookGuard recorder([&](std::string_view call, const std::string& file) {
        if (IsFaultCall(call)) {
            calls.push_back(std::string(call) + " " + Role(file, path));
        }
        return 0;
    });
    LogCapture quiet;
    target.save(path);
    return calls;
}

TEST(SaveFileFaults, EachFailedCallKeepsTheOldFileAndIsAnError) {
    SaveLogGuard saveLog;
    int injected = 0;
    for (const Target& target : Targets()) {
        SCOPED_TRACE(target.name);
        std::vector<std::string> expected;
        for (const FaultPoint& point : target.table) {
            expected.push_back(point.call);
        }
        ASSERT_EQ(FaultCallsOf(target), expected);

        for (size_t faultAt = 0; faultAt < target.table.size(); ++faultAt) {
            const FaultPoint& point = target.table[faultAt];
            for (int code : {ENOSPC, EIO, EACCES}) {
                SCOPED_TRACE(std::string(point.call) + " #" + std::to_string(faultAt) +
                             " fails: " + std::strerror(code));
                TempDir folder;
                const std::string path = folder.Path() + "/" + target.fileName;
                target.arrange(path);
                const std::vector<uint8_t> before = ReadBytes(path);
                LogCapture log;
                bool saved = false;
                {
                    size_t index = 0;
                    HookGuard fault([&](std::string_view call, const std::string&) {
                        if (!IsFaultCall(call)) {
                            return 0;
                        }
                        return index++ == faultAt ? code : 0;
                    });
                    saved = target.save(path);
                }
                ++injected;
                const int errors = log.CountContaining(LogLevel::Error, "Could not save");
                const bool claimedDone = log.CountContaining(LogLevel::Info, "Saved " + path) > 0;
                switch (point.outcome) {
                    case FaultPoint::Fails:
                        EXPECT_EQ(ReadBytes(path), before) << "the old file changed";
                        [[fallthrough]];
                    case FaultPoint::FailsAfterRename:
                        EXPECT_EQ(errors, 1);
                        EXPECT_FALSE(claimedDone) << "a failed save was logged as done";
                        if (target.fileName.ends_with(".dat")) {
                            EXPECT_FALSE(saved);
                        }
                        break;
                    case FaultPoint::Succeeds:
                        EXPECT_EQ(errors, 0);
                        EXPECT_TRUE(saved);
                        EXPECT_EQ(log.CountContaining(LogLevel::Info, "Saved " + path), 1);
                        break;
                }
                EXPECT_TRUE(TempFilesIn(folder.Path()).empty());
                // The game plays on: the next save, without the fault, is whole.
                EXPECT_TRUE(target.save(path));
                EXPECT_NE(ReadBytes(path), before);
            }
        }
    }
    RecordProperty("faultsInjected", injected);
}

// A pid no process holds: a child that has exited and been reaped.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

TEST(SaveFileFaults, StaleTempFilesOfAKilledWriteGoAtTheNextStart) {
    const pid_t dead = DeadPid();
    struct Case {
        const char* fileName;
        std::function<void(const std::string& path)> start;
    };
    const Case cases[] = {
        {"Restaurant01.dat", [](const std::string& path) { ReadSaveFile(path, "REST"); }},
        {"settings.json", [](const std::string& path) { SettingsStore store(path); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.fileName);
        TempDir folder;
        const std::string path = folder.Path() + "/" + testCase.fileName;
        const std::string stale = path + ".tmp." + std::to_string(dead) + ".1";
        std::ofstream(stale) << "half a save";
        const std::string someoneElses = path + ".tmp.1.1";  // pid 1 is alive
        std::ofstream(someoneElses) << "not ours";
        LogCapture log;
        testCase.start(path);
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(someoneElses));
        EXPECT_EQ(log.CountContaining(LogLevel::Info, "Removed " + stale), 1);
    }
}

// With the save log on, the harness can tell which copy a start used and what each save left.
TEST(SaveFileFaults, SaveLogNamesTheCopyEachLoadUsed) {
    SaveLogGuard saveLog;
    TempDir folder;
    const std::string path = folder.Path() + "/Restaurant01.dat";
    LogCapture log;
    EXPECT_EQ(ReadSaveFile(path, "REST").status, SaveFileReadResult::Status::Missing);
    EXPECT_EQ(log.Count(LogLevel::Info, "No save at " + path), 1);
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(1)));
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(2)));
    const std::vector<uint8_t> file = ReadBytes(path);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%02x%02x%02x%02x", file[file.size() - 1], file[file.size() - 2],
                  file[file.size() - 3], file[file.size() - 4]);
    EXPECT_EQ(log.Count(LogLevel::Info, "Saved " + path + " (crc " + crc + ")"), 1);
    ReadSaveFile(path, "REST");
    EXPECT_EQ(log.Count(LogLevel::Info, "Loaded " + path + " (crc " + crc + ")"), 1);

    const std::vector<uint8_t> backup = ReadBytes(path + ".bak");
    std::ofstream(path, std::ios::trunc) << "damaged";
    ReadSaveFile(path, "REST");
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "Loaded the backup " + path + ".bak (crc "), 1);
    std::ofstream(path, std::ios::trunc) << "damaged";
    std::ofstream(path + ".bak", std::ios::trunc) << "damaged";
    ReadSaveFile(path, "REST");
    EXPECT_EQ(log.Count(LogLevel::Info, "Using defaults for " + path), 1);
}

TEST(SaveFileFaults, SaveLogIsSilentUnlessAskedFor) {
    TempDir folder;
    const std::string path = folder.Path() + "/Restaurant01.dat";
    LogCapture log;
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(1)));
    ReadSaveFile(path, "REST");
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace engine
