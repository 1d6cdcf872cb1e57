// Fuzzes the settings store's loading: no file may crash it or hang it, and whatever it keeps
// must come back unchanged through a save and a second load (a save never loses or changes
// a value that read).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/SaveFile.h"
#include "engine/platform/SettingsStore.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        // Every input is saved and fsynced; in memory (/dev/shm) that costs nothing, so the
        // fuzzer tries a hundred times more inputs.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "stackserve-fuzz-settings-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        engine::Log::SetConsoleEnabled(false);
        return pattern;
    }();
    // Memory is dearer than disk: the folder goes when the run ends.
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

std::vector<uint8_t> ReadBack(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    engine::ReadWholeFile(path, bytes, error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/settings.json";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::SettingsStore first(path);
    if (!first.Save()) {
        return 0;
    }
    const std::vector<uint8_t> saved = ReadBack(path);
    engine::SettingsStore second(path);
    if (!second.Save() || ReadBack(path) != saved) {
        std::abort();  // a value that read did not survive a save and a load
    }
    return 0;
}
