// What a run of the game binary leaves behind, in forms two runs can be compared by: its
// report line without the wall time, and the files of its data folder.
#pragma once

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "tests/support/EngineFixture.h"

namespace testing_support {

// The report line without its wall times (the run's, and the window's frame times, which a
// headless replay has none of); "" when the output has none.
inline std::string ReportWithoutWallTime(const std::string& output) {
    const size_t start = output.rfind("{\"scene\"");
    if (start == std::string::npos) {
        return {};
    }
    return std::regex_replace(
        output.substr(start),
        std::regex(",\"(elapsedWallSeconds\":[0-9.]+|frameTimes\":(null|\\{[^}]*\\}))"), "");
}

// Every file a run left in its data folder, by name, but the lock that only marks the run.
inline std::map<std::string, std::string> SavedFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != "stackserve.lock") {
            files[entry.path().filename().string()] = ReadTextFile(entry.path().string());
        }
    }
    return files;
}

}  // namespace testing_support
