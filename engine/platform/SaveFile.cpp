// Save files: POSIX calls directly, because fsync and rename-over are what make a save
// survive a crash or a power cut mid-write, and the standard streams offer neither.
#include "engine/platform/SaveFile.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

constexpr std::array<uint8_t, 4> kMagic = {'S', 'S', 'A', 'V'};
constexpr uint16_t kFormatVersion = 1;
constexpr size_t kHeaderBytes = 4 + 2 + 4 + 4;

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

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// CRC-32 as zlib and PNG compute it, so a save can be checked with everyday tools.
uint32_t Crc32(std::span<const uint8_t> bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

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

std::string ErrnoText(int code) {
    return std::system_category().message(code);
}

std::string StepError(std::string_view step, const std::string& file, int code) {
    return "cannot " + std::string(step) + " " + file + ": " + ErrnoText(code);
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool IsValidKind(std::string_view kind) {
    return kind.size() == 4;
}

// Best effort: makes a rename durable. If it fails the worst a power cut can do is bring back
// the previous (still valid) file, so it is not worth failing the save for.
void SyncFolder(const std::string& folder) {
    int fd;
    do {
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return;
    }
    while (fsync(fd) != 0 && errno == EINTR) {
    }
    close(fd);
}

// Writes can be short (signals, pipes, some filesystems), so loop until everything is out.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t result = write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (result == 0) {
            return EIO;  // no progress and no error: do not spin forever
        }
        written += static_cast<size_t>(result);
    }
    return 0;
}

// Creates or truncates `path`, writes `bytes` and fsyncs them. Removes the file on failure.
bool WriteDurableFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = StepError("create", path, errno);
        return false;
    }
    if (int code = WriteAll(fd, bytes); code != 0) {
        error = StepError("write", path, code);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    int syncResult;
    do {
        syncResult = fsync(fd);
    } while (syncResult != 0 && errno == EINTR);
    if (syncResult != 0) {
        error = StepError("flush", path, errno);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    // Retrying close after EINTR can close someone else's descriptor on Linux; the data is
    // already synced, so only a real error counts.
    if (close(fd) != 0 && errno != EINTR) {
        error = StepError("close", path, errno);
        unlink(path.c_str());
        return false;
    }
    return true;
}

// Renames the finished temp file over `path`; removes the temp file if that fails.
bool CommitTempFile(const std::string& tempPath, const std::string& path, std::string& error) {
    if (rename(tempPath.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + tempPath + " to " + path + ": " + ErrnoText(errno);
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Makes the current save the backup, but only if it is a valid save of this kind: a damaged
// file must never push out a good backup. The hard link keeps the primary in place the whole
// time; the copy is for filesystems without links.
bool KeepCurrentAsBackup(const std::string& path, std::string_view kind, std::string& error) {
    std::vector<uint8_t> current;
    std::string ignored;
    if (ReadWholeFile(path, current, ignored) != FileReadStatus::Ok) {
        return true;
    }
    std::vector<uint8_t> payload;
    if (!DecodeSaveFile(current, kind, payload, ignored)) {
        return true;
    }
    const std::string backupPath = path + ".bak";
    const std::string backupTempPath = backupPath + ".tmp";
    unlink(backupTempPath.c_str());  // a leftover from an interrupted save
    if (link(path.c_str(), backupTempPath.c_str()) != 0 &&
        !WriteDurableFile(backupTempPath, current, error)) {
        return false;
    }
    if (rename(backupTempPath.c_str(), backupPath.c_str()) != 0) {
        error = "cannot rename " + backupTempPath + " to " + backupPath + ": " + ErrnoText(errno);
        unlink(backupTempPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeSaveFile(std::string_view kind, std::span<const uint8_t> payload) {
    if (!IsValidKind(kind) || payload.size() > kMaxSaveFileBytes - kSaveFileOverheadBytes) {
        return {};
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(payload.size() + kSaveFileOverheadBytes);
    bytes.insert(bytes.end(), kMagic.begin(), kMagic.end());
    PutLittleEndian(bytes, kFormatVersion, 2);
    bytes.insert(bytes.end(), kind.begin(), kind.end());
    PutLittleEndian(bytes, static_cast<uint32_t>(payload.size()), 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    PutLittleEndian(bytes, Crc32(bytes), 4);
    return bytes;
}

bool DecodeSaveFile(std::span<const uint8_t> bytes, std::string_view kind,
                    std::vector<uint8_t>& payload, std::string& reason) {
    payload.clear();
    if (!IsValidKind(kind)) {
        reason = "the kind tag '" + std::string(kind) + "' is not 4 characters";
        return false;
    }
    if (bytes.size() < kSaveFileOverheadBytes) {
        reason = "too short to be a save (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        reason = "not a save file (wrong magic)";
        return false;
    }
    const uint32_t version = GetLittleEndian(bytes.data() + 4, 2);
    if (version != kFormatVersion) {
        reason = "unknown format version " + std::to_string(version);
        return false;
    }
    // 64-bit so a huge declared length cannot wrap around.
    const uint64_t payloadLength = GetLittleEndian(bytes.data() + 10, 4);
    const uint64_t expectedSize = payloadLength + kSaveFileOverheadBytes;
    if (bytes.size() < expectedSize) {
        reason = "truncated (" + std::to_string(bytes.size()) + " of " +
                 std::to_string(expectedSize) + " bytes)";
        return false;
    }
    if (bytes.size() > expectedSize) {
        reason = std::to_string(bytes.size() - expectedSize) + " unexpected bytes after the data";
        return false;
    }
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
    payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes),
                   bytes.begin() + static_cast<std::ptrdiff_t>(crcOffset));
    return true;
}

bool WriteSaveFile(const std::string& path, std::string_view kind,
                   std::span<const uint8_t> payload) {
    const bool hadPrevious = IsRegularFile(path);
    auto fail = [&](const std::string& reason) {
        Log::Error("Could not save " + path + ": " + reason +
                   (hadPrevious ? "; the previous save is kept" : "; nothing was saved"));
        return false;
    };
    if (!IsValidKind(kind)) {
        return fail("the kind tag '" + std::string(kind) + "' is not 4 characters");
    }
    if (payload.size() > kMaxSaveFileBytes - kSaveFileOverheadBytes) {
        return fail("the data is " + std::to_string(payload.size()) +
                    " bytes, more than a save may hold");
    }
    const std::vector<uint8_t> bytes = EncodeSaveFile(kind, payload);
    const std::string tempPath = path + ".tmp";
    std::string error;
    if (!WriteDurableFile(tempPath, bytes, error)) {
        return fail(error);
    }
    if (!KeepCurrentAsBackup(path, kind, error)) {
        unlink(tempPath.c_str());
        return fail(error);
    }
    if (!CommitTempFile(tempPath, path, error)) {
        return fail(error);
    }
    return true;
}

SaveFileReadResult ReadSaveFile(const std::string& path, std::string_view kind) {
    using Status = SaveFileReadResult::Status;
    if (!IsValidKind(kind)) {
        // The caller's mistake, not the file's: leave the file where it is.
        Log::Error("Could not load " + path + ": the kind tag '" + std::string(kind) +
                   "' is not 4 characters");
        return {Status::Unreadable, {}};
    }
    SaveFileReadResult result;
    std::vector<uint8_t> bytes;
    std::string reason;
    const FileReadStatus readStatus = ReadWholeFile(path, bytes, reason);
    if (readStatus == FileReadStatus::Missing) {
        return {Status::Missing, {}};
    }
    if (readStatus == FileReadStatus::Ok && DecodeSaveFile(bytes, kind, result.payload, reason)) {
        result.status = Status::Loaded;
        return result;
    }

    // One warning for the whole recovery, so the log tells the story in one line.
    std::string message = "Save file " + path + " is unusable (" + reason + "); ";
    std::string moveError;
    const std::string movedTo = MoveCorruptFileAside(path, moveError);
    message += movedTo.empty() ? "could not move it aside (" + moveError + "); "
                               : "moved it to " + movedTo + "; ";

    const std::string backupPath = path + ".bak";
    std::vector<uint8_t> backupBytes;
    std::string backupReason;
    const FileReadStatus backupStatus = ReadWholeFile(backupPath, backupBytes, backupReason);
    if (backupStatus == FileReadStatus::Ok &&
        DecodeSaveFile(backupBytes, kind, result.payload, backupReason)) {
        message += "loaded the backup " + backupPath;
        std::string restoreError;
        if (movedTo.empty()) {
            // Restoring now would overwrite the damaged file, the only evidence of what went
            // wrong; the next save replaces it anyway.
            message += " (the damaged file stays in place)";
        } else if (!WriteFileAtomically(path, backupBytes, restoreError)) {
            message += " (could not restore it as the main save: " + restoreError + ")";
        }
        Log::Warning(message);
        result.status = Status::RecoveredFromBackup;
        return result;
    }
    if (backupStatus == FileReadStatus::Missing) {
        message += "no backup exists, using defaults";
    } else {
        message +=
            "the backup " + backupPath + " is unusable too (" + backupReason + "), using defaults";
    }
    Log::Warning(message);
    return {Status::Unreadable, {}};
}

FileReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                             std::string& error) {
    bytes.clear();
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) {
            return FileReadStatus::Missing;
        }
        error = StepError("open", path, errno);
        return FileReadStatus::Failed;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = StepError("inspect", path, errno);
        close(fd);
        return FileReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        close(fd);
        return FileReadStatus::Failed;
    }
    // Read until end of file rather than trusting the size, which can change under us.
    std::array<uint8_t, size_t{64} * 1024> chunk;
    while (true) {
        ssize_t count = read(fd, chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = StepError("read", path, errno);
            close(fd);
            bytes.clear();
            return FileReadStatus::Failed;
        }
        if (count == 0) {
            break;
        }
        if (bytes.size() + static_cast<size_t>(count) > kMaxSaveFileBytes) {
            error = "cannot read " + path + ": larger than any save or settings file";
            close(fd);
            bytes.clear();
            return FileReadStatus::Failed;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    close(fd);
    return FileReadStatus::Ok;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
    const std::string tempPath = path + ".tmp";
    return WriteDurableFile(tempPath, bytes, error) && CommitTempFile(tempPath, path, error);
}

std::string MoveCorruptFileAside(const std::string& path, std::string& error) {
    constexpr int kMaxAttempts = 1000;
    for (int number = 0; number < kMaxAttempts; ++number) {
        std::string candidate = path + ".corrupt" + (number == 0 ? "" : std::to_string(number));
        struct stat info;
        if (lstat(candidate.c_str(), &info) == 0) {
            continue;
        }
        if (errno != ENOENT) {
            error = StepError("inspect", candidate, errno);
            return {};
        }
        if (rename(path.c_str(), candidate.c_str()) != 0) {
            error = "cannot rename " + path + " to " + candidate + ": " + ErrnoText(errno);
            return {};
        }
        SyncFolder(FolderOf(path));
        return candidate;
    }
    error = "cannot move " + path + " aside: " + std::to_string(kMaxAttempts) +
            " damaged copies are already kept next to it";
    return {};
}

}  // namespace engine
