// Save files: round trips, every way a file can be damaged, backups and failed writes. Each
// test works in its own temporary folder.
#include "engine/platform/SaveFile.h"

#include "engine/core/Log.h"
#include "engine/platform/Bytes.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Status = SaveFileReadResult::Status;

// Owns one fresh folder per instance and deletes the whole tree when it goes out of scope. The
// loops below build a new one for each case, so no backup, .corrupt copy or temp file of one case
// can affect the next.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string, and
        // the name is copied to `path` after the call. ADD_FAILURE is used because the ASSERT
        // macros return from the function, which a constructor does not allow.
        std::string pattern = (fs::temp_directory_path() / "stackserve-save-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "could not create a temporary folder";
        }
        path = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would end the whole test run.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Two copies would own one folder, and the first to be destroyed would delete it under the
    // other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // An empty name gives the folder itself with a trailing slash; the tests pass that to
    // TempFilesIn.
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// A file that cannot be opened reads as an empty vector, the same as an empty file. Where the
// difference matters, check fs::exists as well.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes straight to the given name, past WriteSaveFile: no temp file, no backup and no call hook.
// That is how the tests put damaged files, or a backup without a main file, in place.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Every name in the folder that a save's temp file could have.
std::vector<std::string> TempFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error_code a folder that cannot be opened gives an empty list instead of an
    // exception. The search does not go into subfolders.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        // Matches anywhere in the name, so both ".tmp.1.1" and ".bak.tmp" count.
        if (name.find(".tmp") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

// Removes the call hook when the test ends, whatever happens in it.
struct HookGuard {
    // The hook is asked before each call of a save or load: 0 lets the call go on, an errno value
    // makes it fail with that error, and SaveCallKill stands for the process dying there. Hooks
    // here capture locals by reference, so declare those locals before the guard; the guard is
    // then destroyed first.
    explicit HookGuard(SaveCallHook hook) { SetSaveCallHook(std::move(hook)); }
    // Clears the hook rather than putting an earlier one back, so guards must not be nested: the
    // end of the inner one would switch off the outer one too.
    ~HookGuard() { SetSaveCallHook({}); }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;
};

// The save functions treat a payload as plain bytes, so the fields only need to differ between
// saves. Tests tell copies apart by the coins and the name.
std::vector<uint8_t> Payload(int32_t coins, const std::string& name) {
    ByteWriter writer;
    writer.WriteInt32(coins);
    writer.WriteString(name);
    writer.WriteBool(true);
    return writer.Data();
}

// Compares with bytes written out by hand, because a round trip would still pass if encoder and
// decoder changed together and could no longer read existing saves. Numbers are stored low byte
// first: the length 3 is 03 00 00 00. The whole is 14 bytes of header, 3 of payload and 4 of
// checksum, 21 in all.
TEST(SaveFile, EncodedLayoutIsFixed) {
    const std::vector<uint8_t> expected = {
        'S',  'S',  'A',  'V',   // magic
        0x01, 0x00,              // format version
        'R',  'E',  'S',  'T',   // kind
        0x03, 0x00, 0x00, 0x00,  // payload length
        0x01, 0x02, 0x03,        // payload
        0x01, 0xB8, 0x4B, 0x19,  // CRC-32 of the above, as zlib computes it
    };
    EXPECT_EQ(EncodeSaveFile("REST", std::vector<uint8_t>{1, 2, 3}), expected);
    // A kind has to be exactly four characters, which is why the interior kind is written "INT "
    // with a space. A shorter one gives no bytes at all rather than a header with its fields
    // shifted.
    EXPECT_TRUE(EncodeSaveFile("RES", std::vector<uint8_t>{1}).empty());
}

TEST(SaveFile, RoundTripsWithoutLogging) {
    std::vector<uint8_t> large(200000);
    for (size_t i = 0; i < large.size(); ++i) {
        // 31 is odd, so the pattern runs through all 256 byte values before it repeats; i = 9
        // gives 279, stored as 23. The size, 200000 or 0x30D40, also needs the third byte of the
        // length field.
        large[i] = static_cast<uint8_t>(i * 31);
    }
    // The empty payload is a valid save of 18 bytes. It must come back as Loaded, so callers have
    // to look at the status and not at whether the payload is empty.
    const std::vector<std::vector<uint8_t>> payloads = {{}, Payload(42, "Ada's Diner"), large};
    for (const auto& payload : payloads) {
        SCOPED_TRACE(payload.size());
        TempFolder folder;
        const std::string path = folder.File("Restaurant01.dat");
        LogCapture capture;
        ASSERT_TRUE(WriteSaveFile(path, "REST", payload));
        const SaveFileReadResult result = ReadSaveFile(path, "REST");
        EXPECT_EQ(result.status, Status::Loaded);
        EXPECT_EQ(result.payload, payload);
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        EXPECT_FALSE(fs::exists(path + ".bak"));  // nothing older to keep yet
    }
}

TEST(SaveFile, DecodeNamesEachKindOfDamage) {
    const std::vector<uint8_t> good = EncodeSaveFile("REST", Payload(7, "Bo"));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    // The expected reasons also fix the order of the checks. Magic, version and length are judged
    // before the checksum: setting b[4] to 2 breaks the checksum as well, yet the reason must name
    // the version. The kind is compared after the checksum: a flipped bit in b[7] is reported as a
    // checksum error, while an intact "INT " save gets as far as the kind. Offsets follow the
    // layout: 4 is the version, 7 the kind, 10 the low byte of the length, 15 the second payload
    // byte.
    const std::vector<Case> cases = {
        {"shorter than any save", [](auto& b) { b.resize(10); }, "too short"},
        {"last byte cut off", [](auto& b) { b.pop_back(); }, "truncated"},
        {"length claims more", [](auto& b) { b[10] += 1; }, "truncated"},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "wrong magic"},
        {"newer version", [](auto& b) { b[4] = 2; }, "version 2"},
        {"trailing byte", [](auto& b) { b.push_back(0); }, "1 unexpected bytes"},
        {"payload byte changed", [](auto& b) { b[15] ^= 0x10; }, "checksum"},
        {"kind byte changed", [](auto& b) { b[7] ^= 0x10; }, "checksum"},
        {"another kind of save", [](auto& b) { b = EncodeSaveFile("INT ", Payload(7, "Bo")); },
         "holds a 'INT ' save"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<uint8_t> bytes = good;
        testCase.damage(bytes);
        // Starts with old content so that the check below proves a failed decode empties the
        // output instead of leaving it as it was.
        std::vector<uint8_t> payload = {9, 9};
        std::string reason;
        EXPECT_FALSE(DecodeSaveFile(bytes, "REST", payload, reason));
        EXPECT_TRUE(payload.empty());
        EXPECT_NE(reason.find(testCase.reason), std::string::npos) << reason;
    }
}

// Puts `damaged` at the save path (with or without a good backup) and checks the whole
// recovery: one warning, the evidence moved aside, the backup loaded and restored.
void ExpectDamageHandled(const std::vector<uint8_t>& damaged, bool withBackup) {
    SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    const std::vector<uint8_t> older = Payload(10, "Yesterday");
    if (withBackup) {
        WriteBytes(path + ".bak", EncodeSaveFile("REST", older));
    }
    WriteBytes(path, damaged);

    LogCapture capture;
    const SaveFileReadResult result = ReadSaveFile(path, "REST");
    // Has to stop here on a wrong count, because the next check reads Lines()[0] for its message.
    // The return leaves only this helper; the calling loop goes on with its next case.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "Save file " + path + " is unusable"), 1)
        << capture.Lines()[0].text;
    EXPECT_EQ(ReadBytes(path + ".corrupt"), damaged);

    if (withBackup) {
        EXPECT_EQ(result.status, Status::RecoveredFromBackup);
        EXPECT_EQ(result.payload, older);
        // The backup's contents must be back under the main name on disk, not just handed to the
        // caller.
        EXPECT_EQ(ReadBytes(path), EncodeSaveFile("REST", older));
        // A second start must find nothing left to repair: a plain Loaded, and still the single
        // log line from the first read.
        const SaveFileReadResult again = ReadSaveFile(path, "REST");
        EXPECT_EQ(again.status, Status::Loaded);
        EXPECT_EQ(again.payload, older);
        EXPECT_EQ(capture.Lines().size(), 1u);
    } else {
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_TRUE(result.payload.empty());
        // The damaged file was moved, not copied, and with no backup nothing takes its place.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(SaveFile, TruncationAtEveryLengthIsRecovered) {
    const std::vector<uint8_t> good = EncodeSaveFile("REST", Payload(99, "Today"));
    for (bool withBackup : {false, true}) {
        // Starts at 0, since an empty file counts as damage and not as a missing save, and stops
        // one short of the full size, which would be a good file.
        for (size_t length = 0; length < good.size(); ++length) {
            SCOPED_TRACE("kept " + std::to_string(length) + " bytes");
            ExpectDamageHandled({good.begin(), good.begin() + static_cast<long>(length)},
                                withBackup);
        }
    }
}

TEST(SaveFile, FlippedByteAtEveryPositionIsRecovered) {
    const std::vector<uint8_t> good = EncodeSaveFile("REST", Payload(99, "Today"));
    for (bool withBackup : {false, true}) {
        for (size_t position = 0; position < good.size(); ++position) {
            SCOPED_TRACE("flipped byte " + std::to_string(position));
            std::vector<uint8_t> damaged = good;
            // XOR with 0xFF changes a byte whatever its value. The positions include the stored
            // checksum and the length field: flipping byte 13, the high byte of the length, claims
            // over four billion payload bytes, which must be refused like other damage.
            damaged[position] ^= 0xFF;
            ExpectDamageHandled(damaged, withBackup);
        }
    }
}

TEST(SaveFile, WrongKindIsRefused) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    // This file is intact and its checksum is right, but its kind is wrong for the caller. It is
    // still treated as damage and moved aside, not deleted.
    ASSERT_TRUE(WriteSaveFile(path, "INT ", Payload(1, "interior")));
    LogCapture capture;
    const SaveFileReadResult result = ReadSaveFile(path, "REST");
    EXPECT_EQ(result.status, Status::Damaged);
    EXPECT_TRUE(result.payload.empty());
    EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "holds a 'INT ' save, not 'REST'"), 1);
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
}

// A kill between moving a damaged file aside and restoring the backup used to leave only the
// backup, which the next start ignored; two saves later it was gone.
TEST(SaveFile, MissingFileWithAGoodBackupRestoresTheBackup) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    const std::vector<uint8_t> backup = EncodeSaveFile("REST", Payload(5, "old"));
    WriteBytes(path + ".bak", backup);
    LogCapture capture;
    const SaveFileReadResult result = ReadSaveFile(path, "REST");
    EXPECT_EQ(result.status, Status::RecoveredFromBackup);
    EXPECT_EQ(result.payload, Payload(5, "old"));
    EXPECT_EQ(capture.CountContaining(LogLevel::Warning, path +
                                                             " is missing; putting back the "
                                                             "backup " +
                                                             path + ".bak"),
              1);
    EXPECT_EQ(ReadBytes(path), backup);
    // The backup is put back by copying. Renaming it would bring the main file back but leave no
    // second copy.
    EXPECT_EQ(ReadBytes(path + ".bak"), backup);
    EXPECT_TRUE(TempFilesIn(folder.File("")).empty());
}

TEST(SaveFile, EachSaveKeepsThePreviousOneAsBackup) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    const auto first = Payload(1, "first");
    const auto second = Payload(2, "second");
    const auto third = Payload(3, "third");
    LogCapture capture;
    ASSERT_TRUE(WriteSaveFile(path, "REST", first));
    ASSERT_TRUE(WriteSaveFile(path, "REST", second));
    // Just one older save is kept. After the second save the backup is the first one; after the
    // third it is the second, and the first is gone.
    EXPECT_EQ(ReadBytes(path), EncodeSaveFile("REST", second));
    EXPECT_EQ(ReadBytes(path + ".bak"), EncodeSaveFile("REST", first));

    ASSERT_TRUE(WriteSaveFile(path, "REST", third));
    EXPECT_EQ(ReadBytes(path), EncodeSaveFile("REST", third));
    EXPECT_EQ(ReadBytes(path + ".bak"), EncodeSaveFile("REST", second));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_FALSE(fs::exists(path + ".bak.tmp"));
    EXPECT_TRUE(capture.Lines().empty());
}

// Otherwise one bad write followed by one good one would leave no good copy behind the new
// save.
TEST(SaveFile, AnUnusableCurrentFileNeverReplacesTheBackup) {
    // The two cases need different checks: the first cannot be decoded at all, the second decodes
    // well but holds another kind. Testing the checksum alone would let the second replace the
    // good backup.
    const std::vector<std::vector<uint8_t>> unusable = {
        {'g', 'a', 'r', 'b', 'a', 'g', 'e'},
        EncodeSaveFile("INT ", Payload(1, "other kind")),
    };
    for (const auto& current : unusable) {
        TempFolder folder;
        const std::string path = folder.File("Restaurant01.dat");
        const auto backup = EncodeSaveFile("REST", Payload(1, "good"));
        WriteBytes(path + ".bak", backup);
        WriteBytes(path, current);
        // Saves without a read before it, so WriteSaveFile itself has to judge the current file
        // before making it the backup.
        ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(2, "new")));
        EXPECT_EQ(ReadBytes(path + ".bak"), backup);
        EXPECT_EQ(ReadBytes(path), EncodeSaveFile("REST", Payload(2, "new")));
    }
}

TEST(SaveFile, FailedSaveKeepsThePreviousSave) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    const auto previous = EncodeSaveFile("REST", Payload(1, "previous"));
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(1, "previous")));
    // Installed after the first save, so that one succeeds. Opening still works and each write
    // fails, so a temp file has been created by the time the save gives up and has to be removed
    // again.
    HookGuard fullDisk(
        [](std::string_view call, const std::string&) { return call == "write" ? ENOSPC : 0; });

    LogCapture capture;
    EXPECT_FALSE(WriteSaveFile(path, "REST", Payload(2, "lost")));
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Could not save " + path + ": "), 1);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error,
                                      "No space left on device; the previous save is kept"),
              1);
    EXPECT_EQ(ReadBytes(path), previous);
    // The new save is written to its temp file before the old one is copied to the backup, so this
    // failure comes before a backup is made.
    EXPECT_FALSE(fs::exists(path + ".bak"));
    EXPECT_TRUE(TempFilesIn(folder.File("")).empty());
}

TEST(SaveFile, FailedSaveLeavesNoTempFileBehind) {
    struct Case {
        const char* name;
        const char* file;
        bool makeDirectoryAtPath;
    };
    // In the first case the temp file has no folder to be created in. In the second the save
    // cannot end well, because a rename cannot put a file over a folder.
    const Case cases[] = {
        {"folder does not exist", "missing/Restaurant01.dat", false},
        {"a folder sits at the save path", "Restaurant01.dat", true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TempFolder folder;
        const std::string path = folder.File(testCase.file);
        if (testCase.makeDirectoryAtPath) {
            fs::create_directory(path);
        }
        LogCapture capture;
        EXPECT_FALSE(WriteSaveFile(path, "REST", Payload(1, "x")));
        EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Could not save " + path), 1);
        // With no earlier save to fall back on, the message must not say that the previous save is
        // kept, as it does after a full disk with a save in place.
        EXPECT_EQ(capture.CountContaining(LogLevel::Error, "nothing was saved"), 1);
        EXPECT_TRUE(TempFilesIn(folder.File("")).empty());
        // The save must neither remove the folder in its way nor create the missing one.
        EXPECT_EQ(fs::is_directory(path), testCase.makeDirectoryAtPath);
    }
}

// After a failed folder fsync the renames may not be on disk: the save must not claim success.
TEST(SaveFile, FailedFolderFlushFailsTheSave) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    const std::string folderPath = folder.File("");
    HookGuard failingFolder([&](std::string_view call, const std::string& file) {
        // The names of the save, its backup and its temp files all contain ".dat", so a flush of a
        // path without it is the flush of the folder. Flushes of the files themselves go through.
        return call == "fsync" && file.find(".dat") == std::string::npos ? EIO : 0;
    });
    LogCapture capture;
    // The new file already has its final name when the folder is flushed. False therefore means
    // that the save is not known to be on disk, not that the old file is still there.
    EXPECT_FALSE(WriteSaveFile(path, "REST", Payload(1, "x")));
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "cannot flush the folder"), 1);
}

// A leftover of an interrupted save, even a folder, at any temp name must not stop saving, and
// a folder where the backup goes is moved aside so the backup can be kept.
TEST(SaveFile, LeftoversAtTempAndBackupNamesDoNotBlockSaving) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(1, "first")));
    for (const char* suffix : {".tmp", ".bak.tmp", ".bak"}) {
        fs::create_directory(path + std::string(suffix));
    }
    WriteBytes(path + ".tmp.1.1", {'x'});  // pid 1 never writes our saves
    // Temp names end in a process id and a number. This one carries the test's own id, as if an
    // earlier run with the same id had left it, so the id being alive is no reason to keep it.
    const std::string deadRun = path + ".tmp." + std::to_string(getpid()) + ".999";
    WriteBytes(deadRun, {'x'});

    LogCapture capture;
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(2, "second")));
    EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "A folder stood at " + path + ".bak"), 1);
    EXPECT_TRUE(fs::is_directory(path + ".bak.corrupt"));
    EXPECT_EQ(ReadBytes(path + ".bak"), EncodeSaveFile("REST", Payload(1, "first")));
    // The folder was moved out of the way by the save before, so the backup now rotates as usual.
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(3, "third")));
    EXPECT_EQ(ReadBytes(path + ".bak"), EncodeSaveFile("REST", Payload(2, "second")));

    // The next load clears what interrupted saves left: empty folders and our own dead files.
    EXPECT_EQ(ReadSaveFile(path, "REST").status, Status::Loaded);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_FALSE(fs::exists(path + ".bak.tmp"));
    EXPECT_FALSE(fs::exists(deadRun));
    EXPECT_TRUE(fs::exists(path + ".tmp.1.1")) << "a live process's temp file is not ours";
}

// Hard links made the main file and the backup one file after some kills; a copy keeps them
// apart, so damage to one never reaches the other.
TEST(SaveFile, TheBackupIsASeparateFile) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(1, "first")));
    fs::create_hard_link(path, path + ".bak");  // the state older versions could leave
    ASSERT_TRUE(WriteSaveFile(path, "REST", Payload(2, "second")));
    // The link made one file with two names, a count of 2. The save builds the new main file and
    // the backup as two temp files and renames each into place, so both names end with a file of
    // their own and a count of 1.
    EXPECT_EQ(fs::hard_link_count(path + ".bak"), 1u);
    EXPECT_EQ(fs::hard_link_count(path), 1u);
    // POSIX rename does nothing when both names are links to the same file, so a backup made by
    // linking could leave its temp name behind here.
    EXPECT_TRUE(TempFilesIn(folder.File("")).empty());
}

// One name for each file a save touches, so the tables below read as the sequence of calls.
std::string Role(const std::string& file, const std::string& path) {
    if (file == path) {
        return "main";
    }
    if (file == path + ".bak") {
        return "bak";
    }
    // Tested after the exact names and before the folder. The temp files of the main file and of
    // the backup both become "temp", so in the tables only the order tells them apart.
    if (file.find(".tmp.") != std::string::npos) {
        return "temp";
    }
    if (file.find(".corrupt") != std::string::npos) {
        return "corrupt";
    }
    // What matches nothing above counts as the folder, so a new kind of file would show up under
    // this name until it gets its own case.
    return "folder";
}

// Rows belong to calls by position: row i describes a kill at the i-th call the hook sees.
struct KillPoint {
    const char* call;   // "<call> <file>"
    bool findsNewSave;  // what the next start loads: the new save, or the one before it
};

// Runs `action` once to list its calls (they must be the table's), then once per call with a
// kill at that call, and checks what the next start finds, and that it survives two saves.
void ExpectEveryKillPointLeavesAGoodCopy(const std::vector<KillPoint>& table,
                                         const std::function<void(const std::string&)>& arrange,
                                         const std::function<void(const std::string&)>& action,
                                         const std::vector<uint8_t>& before,
                                         const std::vector<uint8_t>& after) {
    {
        TempFolder folder;
        const std::string path = folder.File("Restaurant01.dat");
        arrange(path);
        std::vector<std::string> calls;
        {
            // Set after `arrange`, so only the calls of `action` are listed, and returning 0 lets
            // each of them go on.
            HookGuard recorder([&](std::string_view call, const std::string& file) {
                calls.push_back(std::string(call) + " " + Role(file, path));
                return 0;
            });
            LogCapture quiet;
            action(path);
        }
        std::vector<std::string> expected;
        for (const KillPoint& point : table) {
            expected.push_back(point.call);
        }
        // Stops the helper if the calls differ from the table. The loop below picks calls by
        // index, so its expectations would otherwise be checked against the wrong calls.
        ASSERT_EQ(calls, expected);
    }
    for (size_t killAt = 0; killAt < table.size(); ++killAt) {
        SCOPED_TRACE("killed at call " + std::to_string(killAt) + ": " + table[killAt].call);
        TempFolder folder;
        const std::string path = folder.File("Restaurant01.dat");
        arrange(path);
        LogCapture quiet;
        {
            size_t index = 0;
            HookGuard killer([&](std::string_view, const std::string&) {
                // The count starts at 0 in each round. With killAt 2, calls 0 and 1 pass and the
                // third gets the kill in place of being carried out.
                return index++ == killAt ? SaveCallKill : 0;
            });
            action(path);
        }
        // The guard's block has ended, so this read runs without a hook, like a fresh start after
        // the kill.
        const SaveFileReadResult next = ReadSaveFile(path, "REST");
        ASSERT_TRUE(next.status == Status::Loaded || next.status == Status::RecoveredFromBackup);
        EXPECT_EQ(next.payload, table[killAt].findsNewSave ? after : before);
        // Two saves, because the first may still back up whatever the kill left. The second backs
        // up the first, so main file and backup must then both hold this payload.
        for (int save = 0; save < 2; ++save) {
            ASSERT_TRUE(WriteSaveFile(path, "REST", next.payload));
        }
        EXPECT_EQ(ReadSaveFile(path, "REST").payload, next.payload);
        EXPECT_EQ(ReadBytes(path + ".bak"), EncodeSaveFile("REST", next.payload));
        EXPECT_TRUE(TempFilesIn(folder.File("")).empty());
    }
}

TEST(SaveFile, EveryKillPointOfASaveLeavesTheOldOrTheNewSave) {
    // The new save is complete in its temp file (calls 0 to 3) before the current file is read and
    // checked (4 to 8) and copied to a second temp file (10 to 13). A kill at "rename main", call
    // 15, comes before the rename takes effect, so the next start still finds the old save. From
    // call 16 on the new file has its name, and the flag turns to true.
    const std::vector<KillPoint> table = {
        {"open temp", false},   {"write temp", false}, {"fsync temp", false},
        {"close temp", false},  {"open main", false},  {"inspect main", false},
        {"read main", false},   {"read main", false},  {"close main", false},
        {"inspect bak", false}, {"open temp", false},  {"write temp", false},
        {"fsync temp", false},  {"close temp", false}, {"rename bak", false},
        {"rename main", false}, {"open folder", true}, {"fsync folder", true},
        {"close folder", true},
    };
    // Two saves come first, so that the backup (coins 1) differs from the current file (coins 2).
    // A start that wrongly used the older backup would then show in the payload.
    const auto older = Payload(1, "older");
    const auto old = Payload(2, "old");
    const auto fresh = Payload(3, "new");
    ExpectEveryKillPointLeavesAGoodCopy(
        table,
        [&](const std::string& path) {
            ASSERT_TRUE(WriteSaveFile(path, "REST", older));
            ASSERT_TRUE(WriteSaveFile(path, "REST", old));
        },
        [&](const std::string& path) { WriteSaveFile(path, "REST", fresh); }, old, fresh);
}

TEST(SaveFile, EveryKillPointOfARecoveryKeepsTheBackup) {
    // The backup is read and written to a temp file before the damaged file is touched. "link
    // corrupt" comes before "rename main", so the damaged bytes already have their second name
    // when the rename replaces them. The flag is false throughout, since `before` and `after` are
    // both the backup.
    const std::vector<KillPoint> table = {
        {"open main", false},    {"inspect main", false},    {"read main", false},
        {"read main", false},    {"close main", false},      {"open bak", false},
        {"inspect bak", false},  {"read bak", false},        {"read bak", false},
        {"close bak", false},    {"inspect corrupt", false}, {"open temp", false},
        {"write temp", false},   {"fsync temp", false},      {"close temp", false},
        {"link corrupt", false}, {"rename main", false},     {"open folder", false},
        {"fsync folder", false}, {"close folder", false},
    };
    const auto backup = Payload(4444, "backup");
    ExpectEveryKillPointLeavesAGoodCopy(
        table,
        [&](const std::string& path) {
            WriteBytes(path, {'b', 'a', 'd'});
            WriteBytes(path + ".bak", EncodeSaveFile("REST", backup));
        },
        [&](const std::string& path) { ReadSaveFile(path, "REST"); }, backup, backup);
}

// A read error is not damage: the file may be the good copy, so nothing is moved or written
// over until a later start reads it.
TEST(SaveFile, ReadErrorLeavesBothCopiesAndHoldsSaves) {
    struct Case {
        const char* call;
        int error;
        const char* text;
    };
    // Two of the errors stop the open, the third comes when the file is already open and being
    // read. All of them must be handled as unreadable, not as damaged.
    const Case cases[] = {
        {"open", EACCES, "Permission denied"},
        {"open", EMFILE, "Too many open files"},
        {"read", EIO, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
            TempFolder folder;
            const std::string path = folder.File("Restaurant01.dat");
            // Different coins in the two files show which one a result came from.
            const auto main = EncodeSaveFile("REST", Payload(7777, "main"));
            const auto backup = EncodeSaveFile("REST", Payload(4444, "backup"));
            WriteBytes(path, main);
            if (withBackup) {
                WriteBytes(path + ".bak", backup);
            }
            LogCapture capture;
            {
                HookGuard failing([&](std::string_view call, const std::string& file) {
                    // Fails the main file alone, so the backup can still be read when there is
                    // one.
                    return call == c.call && file == path ? c.error : 0;
                });
                const SaveFileReadResult result = ReadSaveFile(path, "REST");
                // Saves are held even when the backup was loaded: the main file may be newer and
                // intact, and a save would replace it.
                EXPECT_TRUE(result.savesHeld);
                EXPECT_EQ(result.status,
                          withBackup ? Status::RecoveredFromBackup : Status::ReadFailed);
                EXPECT_EQ(result.payload,
                          withBackup ? Payload(4444, "backup") : std::vector<uint8_t>{});
                EXPECT_EQ(capture.CountContaining(LogLevel::Error, path + " could not be read"), 1);
                EXPECT_EQ(capture.CountContaining(LogLevel::Error, c.text), 1);
            }
            // The fault is gone by now, but the hold stays until a read succeeds. The second try
            // shows that a refused save does not use it up.
            EXPECT_FALSE(WriteSaveFile(path, "REST", Payload(1, "defaults")));
            EXPECT_FALSE(WriteSaveFile(path, "REST", Payload(1, "defaults")));
            EXPECT_EQ(ReadBytes(path), main);
            EXPECT_EQ(fs::exists(path + ".bak"), withBackup);
            if (withBackup) {
                EXPECT_EQ(ReadBytes(path + ".bak"), backup);
            }
            EXPECT_FALSE(fs::exists(path + ".corrupt"));

            // Once it reads, the hold is over.
            EXPECT_EQ(ReadSaveFile(path, "REST").status, Status::Loaded);
            EXPECT_TRUE(WriteSaveFile(path, "REST", Payload(8, "later")));
        }
    }
}

TEST(SaveFile, EarlierDamagedCopiesAreNeverOverwritten) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    // The first copy has no number and the second gets 1, so the third ends in 2.
    const std::vector<std::string> suffixes = {".corrupt", ".corrupt1", ".corrupt2"};
    for (size_t i = 0; i < suffixes.size(); ++i) {
        // Each round finds the main name free, because the read before it moved the damaged file
        // aside. The bytes are 'a', 'b' and 'c'.
        WriteBytes(path, {static_cast<uint8_t>('a' + i)});
        LogCapture capture;
        EXPECT_EQ(ReadSaveFile(path, "REST").status, Status::Damaged);
    }
    // Checked after all the rounds, so a later copy that replaced an earlier one would be noticed.
    for (size_t i = 0; i < suffixes.size(); ++i) {
        EXPECT_EQ(ReadBytes(path + suffixes[i]),
                  std::vector<uint8_t>{static_cast<uint8_t>('a' + i)});
    }
}

TEST(SaveFile, DamagedBackupTooGivesDamaged) {
    TempFolder folder;
    const std::string path = folder.File("Restaurant01.dat");
    WriteBytes(path, {'x'});
    WriteBytes(path + ".bak", {'y'});
    LogCapture capture;
    const SaveFileReadResult result = ReadSaveFile(path, "REST");
    EXPECT_EQ(result.status, Status::Damaged);
    EXPECT_TRUE(result.payload.empty());
    // Both problems are reported in a single warning, and the status is the same as when there is
    // no backup.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "the backup " + path + ".bak is unusable"),
              1);
    // Only the main file is moved aside; the damaged backup stays where it was.
    EXPECT_EQ(ReadBytes(path + ".bak"), std::vector<uint8_t>{'y'});
}

}  // namespace
}  // namespace engine
