// Data folder selection. SDL's pref path is the per-app folder the OS expects us to use
// (the app's files folder on Android, XDG data home on Linux).
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

std::string& StoredPath() {
    static std::string path;
    return path;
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

}  // namespace engine
