// Checksummed save files written atomically, with a backup of the last good save, so a crash,
// a full disk or a damaged file never costs the player their only good copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Layout, little-endian: "SSAV", u16 format version (1), 4-character kind tag, u32 payload
// length, payload, CRC-32 (IEEE) of every byte before it.
inline constexpr size_t kSaveFileOverheadBytes = 4 + 2 + 4 + 4 + 4;
// Far above any real save; stops a damaged or foreign file from being read into memory whole.
inline constexpr size_t kMaxSaveFileBytes = size_t{64} * 1024 * 1024;

// The whole file for `payload`; empty if `kind` is not exactly 4 characters or the payload
// is too large for a save.
std::vector<uint8_t> EncodeSaveFile(std::string_view kind, std::span<const uint8_t> payload);

// Checks every field of `bytes` as a save of `kind`. On success fills `payload`; otherwise
// leaves it empty and puts a short phrase for the log in `reason`, e.g. "checksum mismatch".
bool DecodeSaveFile(std::span<const uint8_t> bytes, std::string_view kind,
                    std::vector<uint8_t>& payload, std::string& reason);

// Writes via `path + ".tmp"`, keeps the current save (if valid and of the same kind) as
// `path + ".bak"`, then renames over `path`. On failure logs one error, leaves the existing
// file untouched and returns false. Logs nothing on success.
bool WriteSaveFile(const std::string& path, std::string_view kind,
                   std::span<const uint8_t> payload);

struct SaveFileReadResult {
    enum class Status {
        Missing,              // no file: a fresh start (the backup is not consulted)
        Loaded,               // the file was valid
        RecoveredFromBackup,  // the file was damaged; the backup was loaded and restored
        Unreadable,           // the file was damaged and no usable backup exists
    };
    Status status = Status::Missing;
    std::vector<uint8_t> payload;  // empty unless Loaded or RecoveredFromBackup
};

// A damaged file is moved aside to `path + ".corrupt"` (numbered if taken) with one warning,
// then the backup is used if it is valid.
SaveFileReadResult ReadSaveFile(const std::string& path, std::string_view kind);

// File helpers the settings store shares. None of them log; failures come back in `error`
// as "cannot <step> <file>: <reason>".

enum class FileReadStatus { Ok, Missing, Failed };
// Reads a regular file of at most kMaxSaveFileBytes.
FileReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                             std::string& error);
// Writes `path + ".tmp"`, fsyncs it, renames it over `path` and fsyncs the folder. On failure
// the temp file is removed and `path` is left as it was.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);
// Renames `path` to the first free name of `path + ".corrupt"`, ".corrupt1", ".corrupt2", ...
// so earlier evidence is never overwritten. Returns the new name, or empty on failure.
std::string MoveCorruptFileAside(const std::string& path, std::string& error);

}  // namespace engine
