// What the benchmark programs share: the shipped content folder, a scratch data folder for
// the saves a run makes, and the run itself.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/DataFolder.h"

namespace bench_support {

// Google Benchmark's own main, for programs that print their headline after the run: false
// (after its message) when the command line has an argument it does not know.
inline bool RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// STACKSERVE_CONTENT_DIR, else the source tree's content/.
inline std::string ShippedContent() {
    if (const char* fromEnvironment = std::getenv("STACKSERVE_CONTENT_DIR")) {
        return fromEnvironment;
    }
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "content").string();
}

// A fresh data folder for the saves, removed with everything in it at the end of its scope, so
// every run starts from a first visit.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stackserve-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
            engine::DataFolder::Initialize(path);
        }
    }
    ~ScratchDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    bool Ready() const { return !path.empty(); }

private:
    std::string path;
};

}  // namespace bench_support
