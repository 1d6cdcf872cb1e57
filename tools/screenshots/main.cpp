// Renders the screenshots in docs/, only ever from what the game itself builds: the first
// restaurant (overview.png), the player carrying a stack of ten (carrying.png) and the upgrade
// panel (panel.png). Deterministic (fixed seeds); offscreen, no display needed:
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
    return screenshots::ShootFirstLook(out) ? 0 : 1;
}
