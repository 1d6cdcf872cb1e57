// Checksummed save files written atomically, with a backup of the last good save, so a crash,
// a full disk or a damaged file never costs the player their only good copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Layout, little-endian: "SSAV", u16 format version (1), 4-character kind tag, u32 payload
// length, payload, CRC-32 (IEEE) of every byte before it.
inline constexpr size_t SaveFileOverheadBytes = 4 + 2 + 4 + 4 + 4;
// Far above any real save; stops a damaged or foreign file from being read into memory whole.
inline constexpr size_t MaxSaveFileBytes = size_t{64} * 1024 * 1024;

// The whole file for `payload`; empty if `kind` is not exactly 4 characters or the payload
// is too large for a save.
std::vector<uint8_t> EncodeSaveFile(std::string_view kind, std::span<const uint8_t> payload);

// Checks every field of `bytes` as a save of `kind`. On success fills `payload`; otherwise
// leaves it empty and puts a short phrase for the log in `reason`, e.g. "checksum mismatch".
bool DecodeSaveFile(std::span<const uint8_t> bytes, std::string_view kind,
                    std::vector<uint8_t>& payload, std::string& reason);

// The caller's own look at a payload whose checksum held: false, with a short phrase in
// `reason`, when the bytes are not a value of the kind (so the backup is tried instead).
using SavePayloadCheck = std::function<bool(std::span<const uint8_t> payload, std::string& reason)>;

// Writes a uniquely named temp file next to `path`, fsyncs it, copies the current save (if it
// is a valid save of this kind and passes `check`) to `path + ".bak"` the same way, renames the
// temp file over `path` and fsyncs the folder. A folder standing at the backup's name is moved
// aside first. Refused while a read error at the last load holds the path (see ReadSaveFile). On
// failure logs one error and returns false; the existing files stay valid. Logs nothing on success
// unless the save log is on (see below).
bool WriteSaveFile(const std::string& path, std::string_view kind, std::span<const uint8_t> payload,
                   const SavePayloadCheck& check = {});

struct SaveFileReadResult {
    enum class Status {
        Missing,              // neither the file nor its backup exists: a fresh start
        Loaded,               // the file was valid
        RecoveredFromBackup,  // the file was missing, unusable or unreadable; the backup loaded
        Damaged,              // the file is unusable and no backup loaded: use the default
        ReadFailed,           // a copy could not be read and none loaded: use the default
    };
    Status status = Status::Missing;
    std::vector<uint8_t> payload;  // empty unless Loaded or RecoveredFromBackup
    // True after a read error: the copy that could not be read may be the good one, so saves
    // to this path are refused until a later load reads it.
    bool savesHeld = false;
};

// Loads `path`, trying `path + ".bak"` whenever the file is missing, unusable (damaged, not a
// regular file, a link, or refused by `check`) or could not be read. One warning or error tells
// the whole story before anything is changed. A good backup is put back in place through a temp
// file and a rename, after the unusable file has been kept as ".corrupt" (numbered if taken);
// the backup itself is never touched. A file that could not be read is left where it is.
// Leftover temp files of interrupted saves are removed. Never follows links, never blocks on
// pipes.
SaveFileReadResult ReadSaveFile(const std::string& path, std::string_view kind,
                                const SavePayloadCheck& check = {});

// File helpers the settings store shares. None of them log; failures come back in `error`
// as "cannot <step> <file>: <reason>".

enum class FileReadStatus {
    Ok,
    Missing,
    Unusable,  // not a regular file (a link, a pipe, a folder) or larger than any save
    Failed,    // it could not be read (permissions, too many open files, I/O error)
};
// Reads a regular file of at most MaxSaveFileBytes, without following a link or waiting on
// a pipe.
FileReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                             std::string& error);
// Writes a uniquely named temp file, fsyncs it, renames it over `path` and fsyncs the folder.
// On failure the temp file is removed and `path` is left as it was (unless only the folder's
// fsync failed: then the new file may or may not survive a power cut).
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);
// Renames `path` to the first free name of `path + ".corrupt"`, ".corrupt1", ".corrupt2", ...
// so earlier evidence is never overwritten. Returns the new name, or empty on failure.
std::string MoveCorruptFileAside(const std::string& path, std::string& error);

// ---- Save log -------------------------------------------------------------------------------

// With STACKSERVE_SAVE_LOG=1 in the environment (read once), every save that is done logs
// "Saved <path> (crc <8 hex digits>)" once the folder is flushed, and every load says what it
// used: "Loaded <path> (crc ...)", "Loaded the backup <path>.bak (crc ...)", "No save at <path>"
// or "Using defaults for <path>". The crash-safety harness (tools/reliability) compares them
// across kills. The crc is the file's own checksum, its last four bytes.
bool SaveLogEnabled();
// Tests only: overrides the environment for this process.
void SetSaveLogEnabled(bool enabled);

// ---- Test seam ------------------------------------------------------------------------------

// Returned by a hook to stop the sequence as a kill would: that call and every later one fail
// without running, until the hook is set again.
inline constexpr int SaveCallKill = -1;
// Called before each system call the save code makes that touches a file ("open", "read",
// "write", "fsync", "close", "rename", "link", "unlink", "inspect") with the file's path.
// Returns 0 to run the call, an errno value to fail it with that error, or SaveCallKill.
// Tests only: fault injection and kill points. Empty removes it.
using SaveCallHook = std::function<int(std::string_view call, const std::string& path)>;
void SetSaveCallHook(SaveCallHook hook);

}  // namespace engine
