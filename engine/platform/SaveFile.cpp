// Save files: the format, the save with its backup, and the load with its recovery. POSIX
// calls directly (through SaveFile_io.cpp), because fsync and rename-over are what make a save
// survive a crash or a power cut mid-write, and the standard streams offer neither.
#include "engine/platform/SaveFile.h"

#include "engine/platform/SaveFile_local.h"

#include "engine/core/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

namespace engine {

using namespace file_io;

namespace {

constexpr std::array<uint8_t, 4> Magic = {'S', 'S', 'A', 'V'};
constexpr uint16_t FormatVersion = 1;
// Magic at offset 0, version at 4, kind at 6 and payload length at 10, so the payload starts at
// 14. A 4-byte checksum follows it: 100 bytes of payload make a file of 118.
constexpr size_t HeaderBytes = 4 + 2 + 4 + 4;

// Works out, at compile time, what eight single-bit steps do to each possible byte value, so that
// Crc32 can take a whole byte per step.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

// CRC-32 as zlib and PNG compute it, so a save can be checked with everyday tools.
uint32_t Crc32(std::span<const uint8_t> bytes) {
    // Starting from all ones makes leading zero bytes count, which they would not from 0. The
    // final inversion belongs to the same standard; empty input gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Appends the low `byteCount` bytes, lowest first, whatever the machine's own byte order: 0x0102
// in 2 bytes becomes 02 01. Higher bytes are dropped silently, so the value has to fit.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The inverse of PutLittleEndian. It does no bounds check: the caller guarantees `byteCount` bytes
// at `start`, and at most 4.
uint32_t GetLittleEndian(const uint8_t* start, int byteCount) {
    uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i) {
        value |= static_cast<uint32_t>(start[i]) << (8 * i);
    }
    return value;
}

// Tags from a damaged or foreign file go into log lines, so keep them printable.
std::string PrintableTag(std::span<const uint8_t> tag) {
    std::string text;
    for (uint8_t c : tag) {
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

bool IsValidKind(std::string_view kind) {
    // The header has a fixed 4-byte slot for the tag, so another length would shift each field
    // after it.
    return kind.size() == 4;
}

// ---- Reading --------------------------------------------------------------------------------

// One copy of a save as the load found it.
struct SaveCopy {
    // The last two states drive the recovery. Unusable means the content or file type is known to
    // be bad, so it may be replaced; Failed means it could not be read and may be good, so it must
    // not be overwritten.
    enum class State { Missing, Valid, Unusable, Failed };
    State state = State::Missing;
    std::vector<uint8_t> bytes;    // the whole file when Valid
    std::vector<uint8_t> payload;  // when Valid
    std::string reason;            // when Unusable or Failed
};

// Reads one file and sorts the outcome into a state without touching the disk's contents. Both
// loading and saving judge a file through this, so they agree on what counts as valid.
SaveCopy ReadSaveCopy(const std::string& path, std::string_view kind,
                      const SavePayloadCheck& check) {
    SaveCopy copy;
    switch (ReadWholeFile(path, copy.bytes, copy.reason)) {
        case FileReadStatus::Missing:
            copy.state = SaveCopy::State::Missing;
            return copy;
        case FileReadStatus::Failed:
            copy.state = SaveCopy::State::Failed;
            return copy;
        case FileReadStatus::Unusable:
            copy.state = SaveCopy::State::Unusable;
            return copy;
        case FileReadStatus::Ok:
            break;
    }
    // The caller's check sees only a payload that passed the format and checksum tests. An empty
    // check accepts all of those.
    if (!DecodeSaveFile(copy.bytes, kind, copy.payload, copy.reason) ||
        (check && !check(copy.payload, copy.reason))) {
        copy.state = SaveCopy::State::Unusable;
        copy.payload.clear();
        return copy;
    }
    copy.state = SaveCopy::State::Valid;
    return copy;
}

// Paths whose last load met a read error: the copy that could not be read may be the good one.
std::set<std::string>& HeldPaths() {
    // ReadSaveFile adds and removes entries, and WriteSaveFile refuses the paths listed. The set
    // lives in memory, so a restart forgets it and the files get a fresh try.
    static std::set<std::string> paths;
    return paths;
}

// Temp files of saves that were killed: our own process's, or a process that is gone (the
// data folder's lock keeps a second game away, but tools and tests may share folders).
bool IsLeftoverTempName(std::string_view name, std::string_view saveName) {
    if (name == std::string(saveName) + ".tmp" || name == std::string(saveName) + ".bak.tmp") {
        return true;  // the fixed names older versions used
    }
    // What follows the prefix must be a process id and a dot. For a save `a.sav`, the name
    // `a.sav.tmp.412.7` leaves `412.7`, which gives process 412.
    std::string_view rest;
    for (const std::string& prefix :
         {std::string(saveName) + ".tmp.", std::string(saveName) + ".bak.tmp."}) {
        if (name.starts_with(prefix)) {
            rest = name.substr(prefix.size());
        }
    }
    if (rest.empty()) {
        return false;
    }
    pid_t pid = 0;
    const auto [end, problem] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // When the digits run to the end of the name, `*end` is the terminator of the directory
    // entry's name and the test fails as intended. `name` must therefore be zero-terminated text.
    if (problem != std::errc() || end == rest.data() || *end != '.') {
        return false;
    }
    // Signal 0 delivers nothing and only asks whether the process exists. A refusal for lack of
    // permission means it does, so its file stays. Files with our own id count as leftovers, so
    // this must not run while this process is in the middle of a save to the same path.
    return pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH);
}

void RemoveLeftoverTempFiles(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string saveName = FileNameOf(path);
    // Names are gathered first and removed after the folder is closed, because deleting entries
    // during readdir can disturb the listing. A folder that cannot be opened yields no names and
    // is not reported.
    std::vector<std::string> leftovers;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            if (IsLeftoverTempName(entry->d_name, saveName)) {
                leftovers.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(directory);
    }
    for (const std::string& leftover : leftovers) {
        struct stat info;
        if (SysLstat(leftover, info) != 0) {
            continue;
        }
        // A folder goes only if it is empty; it no longer stands in any save's way.
        if (SysUnlink(leftover, S_ISDIR(info.st_mode)) == 0) {
            Log::Info("Removed " + leftover + ", left behind by an interrupted save");
        }
    }
}

// Puts the backup's bytes back at `path`. The backup itself is not touched, so a good copy
// stands under a name the next start tries at every instant. The unusable file is first kept
// at `aside` (when given) by a link, or by a rename where a link cannot be made (a folder).
bool RestoreBackup(const std::string& path, std::span<const uint8_t> bytes,
                   const std::string& aside, std::string& error) {
    // The new file is complete on disk before `path` is touched, so a failure up to here changes
    // nothing but the temp file.
    const std::string tempPath = UniqueTempPath(path);
    if (!WriteNewDurableFile(tempPath, bytes, error)) {
        return false;
    }
    // After a link, `path` keeps its old content until the rename below replaces it. After the
    // fallback rename, `path` is missing for a moment; a stop there is harmless to the data, as
    // the next load finds no main file and uses the backup.
    if (!aside.empty() && SysLink(path, aside) != 0 && SysRename(path, aside) != 0) {
        error = "cannot move " + path + " to " + aside + ": " + ErrnoText(errno);
        SysUnlink(tempPath);
        return false;
    }
    if (SysRename(tempPath, path) != 0) {
        error = "cannot rename " + tempPath + " to " + path + ": " + ErrnoText(errno);
        SysUnlink(tempPath);
        return false;
    }
    // Makes the new name itself durable. On false the restored file is already in place, but a
    // power cut may still undo the rename.
    return SyncFolder(FolderOf(path), error);
}

// ReadSaveFile calls this only after a valid main file has returned, so the default branch means
// Unusable. The same holds for DescribeBackup.
std::string DescribeMain(const std::string& path, const SaveCopy& main) {
    switch (main.state) {
        case SaveCopy::State::Missing:
            return "Save file " + path + " is missing";
        case SaveCopy::State::Failed:
            return "Save file " + path + " could not be read (" + main.reason + ")";
        default:
            return "Save file " + path + " is unusable (" + main.reason + ")";
    }
}

std::string DescribeBackup(const std::string& backupPath, const SaveCopy& backup) {
    switch (backup.state) {
        case SaveCopy::State::Missing:
            return "no backup exists";
        case SaveCopy::State::Failed:
            return "the backup " + backupPath + " could not be read (" + backup.reason + ")";
        default:
            return "the backup " + backupPath + " is unusable too (" + backup.reason + ")";
    }
}

constexpr std::string_view HeldAdvice =
    "; the files stay as they are and saves to it are refused until a start reads them (check "
    "the files' permissions and the disk, then restart)";

// Empty until SetSaveLogEnabled is called; SaveLogEnabled then falls back on the environment.
std::optional<bool>& SaveLogOverride() {
    static std::optional<bool> enabled;
    return enabled;
}

// The file's stored checksum, as the save log prints it.
std::string CrcText(std::span<const uint8_t> file) {
    char text[9] = {};
    // Reads the last 4 bytes as stored and computes nothing. A file shorter than that prints as
    // 00000000. The buffer holds 8 hex digits and the terminator.
    const uint32_t crc = file.size() >= 4 ? GetLittleEndian(file.data() + file.size() - 4, 4) : 0;
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

void LogSaveEvent(const std::string& line) {
    if (SaveLogEnabled()) {
        Log::Info(line);
    }
}

}  // namespace

// Returns an empty vector for a bad tag or too much data. A real file always has its header and
// checksum, so empty cannot be mistaken for an encoded empty payload.
std::vector<uint8_t> EncodeSaveFile(std::string_view kind, std::span<const uint8_t> payload) {
    // The overhead is subtracted from the limit and not added to the size, so a huge size cannot
    // overflow the comparison.
    if (!IsValidKind(kind) || payload.size() > MaxSaveFileBytes - SaveFileOverheadBytes) {
        return {};
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(payload.size() + SaveFileOverheadBytes);
    bytes.insert(bytes.end(), Magic.begin(), Magic.end());
    PutLittleEndian(bytes, FormatVersion, 2);
    bytes.insert(bytes.end(), kind.begin(), kind.end());
    PutLittleEndian(bytes, static_cast<uint32_t>(payload.size()), 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // The checksum is computed before the append, so it covers the header and payload but not
    // itself. DecodeSaveFile has to leave out the same 4 bytes.
    PutLittleEndian(bytes, Crc32(bytes), 4);
    return bytes;
}

// Goes from cheap structural tests to the checksum and then the tag, and gives the first problem
// found as `reason`. `payload` is emptied at the start and filled only on success.
bool DecodeSaveFile(std::span<const uint8_t> bytes, std::string_view kind,
                    std::vector<uint8_t>& payload, std::string& reason) {
    payload.clear();
    if (!IsValidKind(kind)) {
        reason = "the kind tag '" + std::string(kind) + "' is not 4 characters";
        return false;
    }
    // Must come before the reads at fixed offsets below, which rely on a full header being
    // present.
    if (bytes.size() < SaveFileOverheadBytes) {
        reason = "too short to be a save (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin())) {
        reason = "not a save file (wrong magic)";
        return false;
    }
    // Tested before the length, since another version could lay out the later fields differently.
    const uint32_t version = GetLittleEndian(bytes.data() + 4, 2);
    if (version != FormatVersion) {
        reason = "unknown format version " + std::to_string(version);
        return false;
    }
    // 64-bit so a huge declared length cannot wrap around.
    const uint64_t payloadLength = GetLittleEndian(bytes.data() + 10, 4);
    // A declared length of 0xFFFFFFFF gives 4294967313 and is reported as truncated. In 32 bits
    // the sum would wrap to 17.
    const uint64_t expectedSize = payloadLength + SaveFileOverheadBytes;
    if (bytes.size() < expectedSize) {
        reason = "truncated (" + std::to_string(bytes.size()) + " of " +
                 std::to_string(expectedSize) + " bytes)";
        return false;
    }
    if (bytes.size() > expectedSize) {
        reason = std::to_string(bytes.size() - expectedSize) + " unexpected bytes after the data";
        return false;
    }
    // The size now equals the expected size exactly, so the last 4 bytes are the checksum.
    const size_t crcOffset = bytes.size() - 4;
    if (Crc32(bytes.first(crcOffset)) != GetLittleEndian(bytes.data() + crcOffset, 4)) {
        reason = "checksum mismatch";
        return false;
    }
    // Checked after the checksum so a damaged tag is reported as damage, not as a foreign save.
    const auto tag = bytes.subspan(6, 4);
    if (!std::equal(tag.begin(), tag.end(), kind.begin())) {
        reason = "holds a '" + PrintableTag(tag) + "' save, not '" + std::string(kind) + "'";
        return false;
    }
    payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(HeaderBytes),
                   bytes.begin() + static_cast<std::ptrdiff_t>(crcOffset));
    return true;
}

// Writes the new save to a temp file, copies the current valid one to the backup, then renames the
// temp file into place. In this order a stop at any step leaves an existing good save under `path`
// or the backup's name.
bool WriteSaveFile(const std::string& path, std::string_view kind, std::span<const uint8_t> payload,
                   const SavePayloadCheck& check) {
    struct stat mainInfo;
    // Only chooses the wording of the failure message. lstat does not follow links, so a link or a
    // folder at `path` does not count as a previous save.
    const bool hadPrevious = lstat(path.c_str(), &mainInfo) == 0 && S_ISREG(mainInfo.st_mode);
    auto fail = [&](const std::string& reason) {
        Log::Error("Could not save " + path + ": " + reason +
                   (hadPrevious ? "; the previous save is kept" : "; nothing was saved"));
        return false;
    };
    // Refused before anything is written, so both the file and its backup stay as the failed load
    // found them.
    if (HeldPaths().contains(path)) {
        return fail(
            "it could not be read when it was loaded, so it may hold a better save than "
            "this run; restart once it reads");
    }
    if (!IsValidKind(kind)) {
        return fail("the kind tag '" + std::string(kind) + "' is not 4 characters");
    }
    if (payload.size() > MaxSaveFileBytes - SaveFileOverheadBytes) {
        return fail("the data is " + std::to_string(payload.size()) +
                    " bytes, more than a save may hold");
    }
    // Both reasons for an empty result were excluded above with a message of their own, so this
    // needs no test.
    const std::vector<uint8_t> bytes = EncodeSaveFile(kind, payload);
    const std::string tempPath = UniqueTempPath(path);
    std::string error;
    if (!WriteNewDurableFile(tempPath, bytes, error)) {
        return fail(error);
    }
    auto failAndClean = [&](const std::string& reason) {
        SysUnlink(tempPath);
        return fail(reason);
    };
    // Only a valid save becomes the backup: a damaged file must never push out a good one.
    // A copy, not a link, so the two stay separate files.
    const SaveCopy current = ReadSaveCopy(path, kind, check);
    // For a missing, damaged or unreadable current file the older backup stays as it is, and the
    // rename below still puts the new save in place.
    if (current.state == SaveCopy::State::Valid) {
        const std::string backupPath = path + ".bak";
        struct stat backupInfo;
        // A rename cannot put a file over a folder, so without this step each save would fail at
        // the backup.
        if (SysLstat(backupPath, backupInfo) == 0 && S_ISDIR(backupInfo.st_mode)) {
            std::string moveError;
            const std::string movedTo = MoveCorruptFileAside(backupPath, moveError);
            if (movedTo.empty()) {
                return failAndClean("a folder stands at " + backupPath + " (" + moveError + ")");
            }
            Log::Warning("A folder stood at " + backupPath +
                         ", where the backup goes; moved it to " + movedTo);
        }
        // Failing here gives up the whole save: the current file has not been touched and remains
        // the good copy.
        if (!ReplaceFile(backupPath, current.bytes, error)) {
            return failAndClean(error);
        }
    }
    // The moment of change: readers of `path` find the complete old save before it and the
    // complete new one after it.
    if (SysRename(tempPath, path) != 0) {
        return failAndClean("cannot rename " + tempPath + " to " + path + ": " + ErrnoText(errno));
    }
    if (!SyncFolder(FolderOf(path), error)) {
        // Uses plain `fail`, since after the rename there is no temp file left to remove.
        return fail(error);
    }
    LogSaveEvent("Saved " + path + " (crc " + CrcText(bytes) + ")");
    return true;
}

// A valid main file wins and a valid backup comes next. A copy that could not be read puts the
// path on hold, and defaults remain when neither copy serves. Each outcome past the tag test also
// sets or clears the hold that WriteSaveFile obeys.
SaveFileReadResult ReadSaveFile(const std::string& path, std::string_view kind,
                                const SavePayloadCheck& check) {
    using Status = SaveFileReadResult::Status;
    using State = SaveCopy::State;
    if (!IsValidKind(kind)) {
        // The caller's mistake, not the file's: leave the file where it is.
        Log::Error("Could not load " + path + ": the kind tag '" + std::string(kind) +
                   "' is not 4 characters");
        return {Status::ReadFailed, {}, false};
    }
    RemoveLeftoverTempFiles(path);
    SaveCopy main = ReadSaveCopy(path, kind, check);
    if (main.state == State::Valid) {
        // A load that works lifts a hold left by an earlier failed one, so saving is possible
        // again.
        HeldPaths().erase(path);
        LogSaveEvent("Loaded " + path + " (crc " + CrcText(main.bytes) + ")");
        return {Status::Loaded, std::move(main.payload), false};
    }
    const std::string backupPath = path + ".bak";
    SaveCopy backup = ReadSaveCopy(backupPath, kind, check);
    // With no copy at all there is nothing to lose, as on a first start. It is kept apart from
    // Damaged, where something stood there before.
    if (main.state == State::Missing && backup.state == State::Missing) {
        HeldPaths().erase(path);
        LogSaveEvent("No save at " + path);
        return {Status::Missing, {}, false};
    }
    const std::string story = DescribeMain(path, main);

    if (backup.state == State::Valid) {
        LogSaveEvent("Loaded the backup " + backupPath + " (crc " + CrcText(backup.bytes) + ")");
        SaveFileReadResult result{Status::RecoveredFromBackup, std::move(backup.payload), false};
        // The backup is used in memory but not put back: the unread main file may be newer, and
        // restoring would overwrite it.
        if (main.state == State::Failed) {
            HeldPaths().insert(path);
            result.savesHeld = true;
            Log::Error(story + "; loaded the backup " + backupPath + " for this run" +
                       std::string(HeldAdvice));
            return result;
        }
        HeldPaths().erase(path);
        std::string error;
        std::string aside;
        // A missing main file leaves nothing to keep, so `aside` stays empty and RestoreBackup
        // skips that step.
        if (main.state == State::Unusable) {
            aside = FreeCorruptName(path, error);  // empty: the restore replaces the evidence
        }
        // Said before acting, so a kill in the middle still leaves the story in the log.
        Log::Warning(story + "; " + (aside.empty() ? "" : "keeping it as " + aside + " and ") +
                     "putting back the backup " + backupPath);
        // A failed restore does not fail the load, because the payload is already in `result`.
        if (!RestoreBackup(path, backup.bytes, aside, error)) {
            Log::Error("Could not put the backup " + backupPath + " back as " + path + ": " +
                       error + "; the backup stays and is tried again at the next start");
        }
        return result;
    }

    LogSaveEvent("Using defaults for " + path);
    // One unreadable copy is enough for a hold, even if the other is known to be bad, since the
    // unread one may be the last good save.
    if (main.state == State::Failed || backup.state == State::Failed) {
        HeldPaths().insert(path);
        Log::Error(story + "; " + DescribeBackup(backupPath, backup) +
                   "; using defaults for this run" + std::string(HeldAdvice));
        return {Status::ReadFailed, {}, true};
    }
    // Both copies are now known to be missing or unusable, so a new save cannot destroy a good
    // one.
    HeldPaths().erase(path);
    // Damaged and not Missing, because the unusable backup shows that a save once existed.
    if (main.state == State::Missing) {
        Log::Warning(story + " and " + DescribeBackup(backupPath, backup) + "; using defaults");
        return {Status::Damaged, {}, false};
    }
    std::string error;
    const std::string aside = FreeCorruptName(path, error);
    Log::Warning(
        story + "; " + DescribeBackup(backupPath, backup) + "; " +
        (aside.empty() ? "cannot move it aside (" + error + ")" : "moving it to " + aside) +
        ", using defaults");
    // Moving the bad file away keeps it for inspection; otherwise the next save would rename over
    // it. A failure is logged and the result stays the same.
    if (!aside.empty() && SysRename(path, aside) != 0) {
        Log::Error("Could not move " + path + " to " + aside + ": " + ErrnoText(errno) +
                   "; the next save replaces it");
    }
    return {Status::Damaged, {}, false};
}

namespace file_io {
// Gives other sources access to the clean-up, which itself sits in the unnamed namespace.
void RemoveStaleTempFiles(const std::string& path) {
    RemoveLeftoverTempFiles(path);
}
}  // namespace file_io

bool SaveLogEnabled() {
    // The environment is read once, at the first call, so later changes to the variable have no
    // effect. Only the exact text 1 turns the log on.
    static const bool fromEnvironment = [] {
        const char* value = std::getenv("STACKSERVE_SAVE_LOG");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return SaveLogOverride().value_or(fromEnvironment);
}

void SetSaveLogEnabled(bool enabled) {
    SaveLogOverride() = enabled;
}

// `bytes` holds content only on Ok. `error` is filled for Unusable and Failed and left alone for
// Missing, which is an ordinary outcome.
FileReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                             std::string& error) {
    bytes.clear();
    // No following links (a save is ours, not something elsewhere) and no waiting on a pipe.
    const int fd = SysOpen(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
                return FileReadStatus::Missing;
            case ELOOP:
                error = "cannot read " + path + ": it is a link, and saves never follow links";
                return FileReadStatus::Unusable;
            case ENXIO:
                error = "cannot read " + path + ": not a regular file";
                return FileReadStatus::Unusable;
            default:
                error = StepError("open", path, errno);
                return FileReadStatus::Failed;
        }
    }
    // The message is built from errno before this runs, so the close cannot overwrite the error
    // being reported.
    auto failWith = [&](FileReadStatus status, std::string text) {
        error = std::move(text);
        SysClose(fd, path);
        bytes.clear();
        return status;
    };
    struct stat info;
    // Inspects the open descriptor and not the path, so the type tested belongs to the very file
    // that is read, even if the name is replaced meanwhile.
    if (SysFstat(fd, info, path) != 0) {
        return failWith(FileReadStatus::Failed, StepError("inspect", path, errno));
    }
    // Opening a folder or a pipe for reading can succeed, so the type has to be tested here as
    // well.
    if (!S_ISREG(info.st_mode)) {
        const char* what = S_ISDIR(info.st_mode)    ? "a folder"
                           : S_ISFIFO(info.st_mode) ? "a pipe"
                                                    : "not a regular file";
        return failWith(FileReadStatus::Unusable, "cannot read " + path + ": it is " + what);
    }
    // Read until end of file rather than trusting the size, which can change under us.
    std::array<uint8_t, size_t{64} * 1024> chunk;
    while (true) {
        const ssize_t count = SysRead(fd, chunk, path);
        if (count < 0) {
            return failWith(FileReadStatus::Failed, StepError("read", path, errno));
        }
        if (count == 0) {
            break;
        }
        // Tested before the append, so `bytes` does not grow past the limit however long the file
        // is.
        if (bytes.size() + static_cast<size_t>(count) > MaxSaveFileBytes) {
            return failWith(FileReadStatus::Unusable,
                            "cannot read " + path + ": larger than any save or settings file");
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    SysClose(fd, path);
    return FileReadStatus::Ok;
}

// False can also mean that the new content is in place but the folder could not be synced, so a
// power cut may bring the old file back.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
    return ReplaceFile(path, bytes, error) && SyncFolder(FolderOf(path), error);
}

// Works for folders too, which WriteSaveFile relies on when one stands at the backup's name.
// Returns the new path, or an empty string when nothing was moved.
std::string MoveCorruptFileAside(const std::string& path, std::string& error) {
    std::string candidate = FreeCorruptName(path, error);
    if (candidate.empty()) {
        return {};
    }
    if (SysRename(path, candidate) != 0) {
        error = "cannot rename " + path + " to " + candidate + ": " + ErrnoText(errno);
        return {};
    }
    std::string ignored;
    SyncFolder(FolderOf(path), ignored);  // evidence only: not worth failing over
    return candidate;
}

}  // namespace engine
