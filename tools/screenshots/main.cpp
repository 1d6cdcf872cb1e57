// Renders the screenshots in docs/, only ever from what the game itself builds; Shots.h lists
// each set and its pictures. Deterministic (fixed seeds); offscreen, no display needed. Every
// set, or one alone:
// screenshots OUTDIR [SET]
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tools/screenshots/Shots.h"

namespace {

struct ShotSet {
    const char* name;
    bool (*shoot)(const std::string& out);
};

// In the order they run; a new set is one line here and its declaration in Shots.h.
constexpr ShotSet Sets[] = {
    {"first-look", screenshots::ShootFirstLook}, {"service", screenshots::ShootService},
    {"finished", screenshots::ShootFinished},    {"at-work", screenshots::ShootAtWork},
    {"loading", screenshots::ShootLoading},      {"map", screenshots::ShootMap},
    {"settings", screenshots::ShootSettings},    {"restaurants", screenshots::ShootRestaurants},
    {"adverts", screenshots::ShootAdverts},
};

void PrintUsage() {
    std::string names;
    for (const ShotSet& set : Sets) {
        names += (names.empty() ? "" : "|") + std::string(set.name);
    }
    std::fprintf(stderr, "usage: screenshots OUTDIR [%s]\n", names.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc == 3 ? argv[2] : "";
    bool known = only.empty();
    for (const ShotSet& set : Sets) {
        known = known || only == set.name;
    }
    if ((argc != 2 && argc != 3) || !known) {
        PrintUsage();
        return 2;
    }
    const std::string out = argv[1];
    std::error_code error;
    if (!std::filesystem::is_directory(out, error)) {
        std::fprintf(stderr, "screenshots: %s is not a folder; create it or name another\n",
                     out.c_str());
        return 2;
    }
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
    // Every set runs, so one missing picture does not hold back the others.
    bool all = true;
    for (const ShotSet& set : Sets) {
        if (only.empty() || only == set.name) {
            all = set.shoot(out) && all;
        }
    }
    return all ? 0 : 1;
}
