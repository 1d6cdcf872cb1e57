// Data folder selection. SDL's pref path is the per-app folder the OS expects us to use
// (the app's files folder on Android, XDG data home on Linux).
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

std::string& StoredPath() {
    static std::string path;
    return path;
}

// The lock file's descriptor while this run holds it; -1 otherwise.
int& LockDescriptor() {
    static int fd = -1;
    return fd;
}

// Joining with "/" must not produce "//", but the root itself stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

bool DataFolder::Initialize(const std::string& explicitPath) {
    Unlock();
    StoredPath().clear();
    std::string chosen;
    std::string source;
    const char* fromEnvironment = std::getenv("STACKSERVE_DATA_DIR");
    if (!explicitPath.empty()) {
        chosen = explicitPath;
        source = "--data-dir";
    } else if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        chosen = fromEnvironment;
        source = "STACKSERVE_DATA_DIR";
    } else {
        char* prefPath = SDL_GetPrefPath("StackServe", "StackServe");
        if (prefPath == nullptr) {
            Log::Error(std::string("Could not find a data folder: SDL could not give one (") +
                       SDL_GetError() + "); pass --data-dir or set STACKSERVE_DATA_DIR");
            return false;
        }
        chosen = prefPath;
        SDL_free(prefPath);
        source = "the system's app data folder";
    }
    chosen = WithoutTrailingSlash(chosen);

    std::error_code error;
    const auto status = std::filesystem::status(chosen, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        Log::Error("Could not use the data folder " + chosen + " (from " + source +
                   "): it exists but is not a folder; pass --data-dir with a writable folder");
        return false;
    }
    std::filesystem::create_directories(chosen, error);
    if (error) {
        Log::Error("Could not create the data folder " + chosen + " (from " + source +
                   "): " + error.message() + "; pass --data-dir with a writable folder");
        return false;
    }
    StoredPath() = chosen;
    Log::Info("Data folder: " + chosen + " (from " + source + ")");
    return true;
}

const std::string& DataFolder::Path() {
    return StoredPath();
}

bool DataFolder::LockForThisRun() {
    if (StoredPath().empty()) {
        Log::Error("Could not lock the data folder: none is set up");
        return false;
    }
    if (LockDescriptor() >= 0) {
        return true;
    }
    const std::string lockPath = StoredPath() + "/stackserve.lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Could not lock the data folder " + StoredPath() + ": cannot open " + lockPath +
                   ": " + std::strerror(errno) + "; pass --data-dir with a writable folder");
        return false;
    }
    // flock, not fcntl: the lock belongs to the open file, so another open of it is kept out
    // even within this process (the tests play the second game that way).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        close(fd);
        if (code == EWOULDBLOCK) {
            Log::Error("Another game is already running on the data folder " + StoredPath() +
                       " (it holds " + lockPath +
                       "); close it first, or pass --data-dir with another folder");
        } else {
            Log::Error("Could not lock the data folder " + StoredPath() + ": " +
                       std::strerror(code));
        }
        return false;
    }
    LockDescriptor() = fd;
    return true;
}

void DataFolder::Unlock() {
    if (LockDescriptor() >= 0) {
        close(LockDescriptor());  // closing the only descriptor releases the lock
        LockDescriptor() = -1;
    }
}

}  // namespace engine
