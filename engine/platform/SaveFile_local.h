// The file calls the save files and the settings store are built on, private to
// engine/platform. Every call that touches a file goes through the test seam of SaveFile.h.
// None of them log: failures come back as errno (the Sys* calls) or in `error`.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine::file_io {

std::string ErrnoText(int code);
// "cannot <step> <file>: <reason>"
std::string StepError(std::string_view step, const std::string& file, int code);
std::string FolderOf(const std::string& path);  // "." for a bare file name
std::string FileNameOf(const std::string& path);

// The system calls, each retried on EINTR where that is safe; -1 and errno on failure.
int SysOpen(const std::string& path, int flags);
ssize_t SysRead(int fd, std::span<uint8_t> buffer, const std::string& path);
ssize_t SysWrite(int fd, std::span<const uint8_t> bytes, const std::string& path);
int SysFsync(int fd, const std::string& path);
int SysClose(int fd, const std::string& path);
int SysFstat(int fd, struct stat& info, const std::string& path);
int SysLstat(const std::string& path, struct stat& info);
int SysRename(const std::string& from, const std::string& to);
int SysLink(const std::string& from, const std::string& to);
int SysUnlink(const std::string& path, bool isFolder = false);

// "<path>.tmp.<pid>.<n>", unique to this process and call.
std::string UniqueTempPath(const std::string& path);
// Makes the renames in `folder` durable; a save is not done until this worked.
bool SyncFolder(const std::string& folder, std::string& error);
// 0, or the errno of the write that failed.
int WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& path);
// Creates `path`, which must not exist, writes and fsyncs `bytes`; removed on failure.
bool WriteNewDurableFile(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);
// `bytes` under `path` by way of a fresh temp file and a rename; the folder is not synced.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
// Removes the temp files interrupted writes of `path` left: this process's and those of
// processes that are gone. Logs one info line per file removed.
void RemoveStaleTempFiles(const std::string& path);
// The first free name of ".corrupt", ".corrupt1", ...; empty (and `error`) when none is.
std::string FreeCorruptName(const std::string& path, std::string& error);

}  // namespace engine::file_io
