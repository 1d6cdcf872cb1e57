// The file calls under the save files: each goes through one wrapper, so tests can fail or
// "kill" any of them, and the durable write, replace and aside steps built on them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/platform/SaveFile.h"
#include "engine/platform/SaveFile_local.h"

namespace engine::file_io {

namespace {

constexpr mode_t NewFileMode = 0644;


// ---- System calls, through the test seam ----------------------------------------------------

struct CallSeam {
    SaveCallHook hook;
    bool killed = false;
};

CallSeam& Seam() {
    static CallSeam seam;
    return seam;
}

// 0 to go ahead; otherwise the errno the call fails with, without running.
int Intercept(std::string_view call, const std::string& path) {
    CallSeam& seam = Seam();
    if (!seam.hook) {
        return 0;
    }
    if (seam.killed) {
        return EIO;
    }
    const int verdict = seam.hook(call, path);
    if (verdict == SaveCallKill) {
        seam.killed = true;
        return EIO;
    }
    return verdict;
}

}  // namespace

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

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

int SysOpen(const std::string& path, int flags) {
    if (int injected = Intercept("open", path)) {
        errno = injected;
        return -1;
    }
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC, NewFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t SysRead(int fd, std::span<uint8_t> buffer, const std::string& path) {
    if (int injected = Intercept("read", path)) {
        errno = injected;
        return -1;
    }
    ssize_t count;
    do {
        count = read(fd, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    return count;
}

ssize_t SysWrite(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    if (int injected = Intercept("write", path)) {
        errno = injected;
        return -1;
    }
    ssize_t count;
    do {
        count = write(fd, bytes.data(), bytes.size());
    } while (count < 0 && errno == EINTR);
    return count;
}

int SysFsync(int fd, const std::string& path) {
    if (int injected = Intercept("fsync", path)) {
        errno = injected;
        return -1;
    }
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The descriptor is released even when the call is failed on purpose: a killed process would
// not keep it either.
int SysClose(int fd, const std::string& path) {
    const int injected = Intercept("close", path);
    // Retrying close after EINTR can close someone else's descriptor on Linux, and the data is
    // synced before any close that matters, so EINTR is not an error here.
    const int result = close(fd);
    if (injected != 0) {
        errno = injected;
        return -1;
    }
    return (result != 0 && errno != EINTR) ? -1 : 0;
}

int SysFstat(int fd, struct stat& info, const std::string& path) {
    if (int injected = Intercept("inspect", path)) {
        errno = injected;
        return -1;
    }
    return fstat(fd, &info);
}

int SysLstat(const std::string& path, struct stat& info) {
    if (int injected = Intercept("inspect", path)) {
        errno = injected;
        return -1;
    }
    return lstat(path.c_str(), &info);
}

// The hook sees the destination: that is the name whose content changes.
int SysRename(const std::string& from, const std::string& to) {
    if (int injected = Intercept("rename", to)) {
        errno = injected;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

int SysLink(const std::string& from, const std::string& to) {
    if (int injected = Intercept("link", to)) {
        errno = injected;
        return -1;
    }
    return link(from.c_str(), to.c_str());
}

int SysUnlink(const std::string& path, bool isFolder) {
    if (int injected = Intercept("unlink", path)) {
        errno = injected;
        return -1;
    }
    return isFolder ? rmdir(path.c_str()) : unlink(path.c_str());
}

// ---- Writing --------------------------------------------------------------------------------

// "<path>.tmp.<pid>.<n>": two games on one folder, or a leftover of a killed run, can never
// make a save write into someone else's temp file.
std::string UniqueTempPath(const std::string& path) {
    static uint64_t counter = 0;
    return path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(++counter);
}

// Makes the renames in `folder` durable; a save is not done until this worked.
bool SyncFolder(const std::string& folder, std::string& error) {
    const int fd = SysOpen(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        error = StepError("open the folder", folder, errno);
        return false;
    }
    if (SysFsync(fd, folder) != 0) {
        error = StepError("flush the folder", folder, errno) +
                " (the save may not survive a power cut)";
        SysClose(fd, folder);
        return false;
    }
    SysClose(fd, folder);
    return true;
}

// Writes can be short (signals, some filesystems), so loop until everything is out.
int WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = SysWrite(fd, bytes.subspan(written), path);
        if (result < 0) {
            return errno;
        }
        if (result == 0) {
            return EIO;  // no progress and no error: do not spin forever
        }
        written += static_cast<size_t>(result);
    }
    return 0;
}

// Creates `path`, which must not exist (so nothing is written through a link or into a pipe),
// writes `bytes` and fsyncs them. Removes the file on failure.
bool WriteNewDurableFile(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
    const int fd = SysOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0) {
        error = StepError("create", path, errno);
        return false;
    }
    auto failAt = [&](std::string_view step, int code) {
        error = StepError(step, path, code);
        SysUnlink(path);
        return false;
    };
    if (int code = WriteAll(fd, bytes, path); code != 0) {
        SysClose(fd, path);
        return failAt("write", code);
    }
    if (SysFsync(fd, path) != 0) {
        const int code = errno;
        SysClose(fd, path);
        return failAt("flush", code);
    }
    if (SysClose(fd, path) != 0) {
        return failAt("close", errno);
    }
    return true;
}

// `bytes` under `path` by way of a fresh temp file and a rename; the folder is not synced.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::string tempPath = UniqueTempPath(path);
    if (!WriteNewDurableFile(tempPath, bytes, error)) {
        return false;
    }
    if (SysRename(tempPath, path) != 0) {
        error = "cannot rename " + tempPath + " to " + path + ": " + ErrnoText(errno);
        SysUnlink(tempPath);
        return false;
    }
    return true;
}

// The first of ".corrupt", ".corrupt1", ... that is free, so earlier evidence stays.
std::string FreeCorruptName(const std::string& path, std::string& error) {
    constexpr int MaxAttempts = 1000;
    for (int number = 0; number < MaxAttempts; ++number) {
        std::string candidate = path + ".corrupt" + (number == 0 ? "" : std::to_string(number));
        struct stat info;
        if (SysLstat(candidate, info) == 0) {
            continue;
        }
        if (errno != ENOENT) {
            error = StepError("inspect", candidate, errno);
            return {};
        }
        return candidate;
    }
    error = "cannot move " + path + " aside: " + std::to_string(MaxAttempts) +
            " damaged copies are already kept next to it";
    return {};
}

}  // namespace engine::file_io

namespace engine {

void SetSaveCallHook(SaveCallHook hook) {
    using file_io::Seam;
    Seam().hook = std::move(hook);
    Seam().killed = false;
}

}  // namespace engine
