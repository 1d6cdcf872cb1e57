// Renders the screenshots in docs/, only ever from what the game itself builds: the first
// restaurant (overview.png), the player carrying a stack of ten (carrying.png), the upgrade
// panel (panel.png), the counter with its queue and order bubble (counter.png), customers
// eating at the tables with trash and tips (tables.png) and the pay point part-paid under the
// player (paypoint.png). Deterministic (fixed seeds); offscreen, no display needed:
// screenshots OUTDIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tools/screenshots/Shots.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR\n");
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
    const bool firstLook = screenshots::ShootFirstLook(out);
    const bool service = screenshots::ShootService(out);
    return firstLook && service ? 0 : 1;
}
