// Renders the screenshots in docs/, only ever from what the game itself builds: the first
// restaurant (overview.png), the player carrying a stack of ten (carrying.png), the upgrade
// panel (panel.png), the counter with its queue and order bubble (counter.png), customers
// eating at the tables with trash and tips (tables.png) and the pay point part-paid under the
// player (paypoint.png), the restaurant finished and at work (finished.png), and close-ups of
// its staff at work: employees carrying (employees.png), the drive-thru serving a lane of cars
// (drivethru.png) and the packing table packing (packing.png), and the settings panel
// (settings.png). Deterministic (fixed seeds); offscreen, no display needed. One set alone
// (first-look, service, finished, at-work, settings):
// screenshots OUTDIR [SET]
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tools/screenshots/Shots.h"

int main(int argc, char** argv) {
    const std::string only = argc == 3 ? argv[2] : "";
    if ((argc != 2 && argc != 3) ||
        (!only.empty() && only != "first-look" && only != "service" && only != "finished" &&
         only != "at-work" && only != "settings")) {
        std::fprintf(stderr,
                     "usage: screenshots OUTDIR [first-look|service|finished|at-work|settings]\n");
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
    auto wanted = [&](const char* set) { return only.empty() || only == set; };
    const bool firstLook = !wanted("first-look") || screenshots::ShootFirstLook(out);
    const bool service = !wanted("service") || screenshots::ShootService(out);
    const bool finished = !wanted("finished") || screenshots::ShootFinished(out);
    const bool atWork = !wanted("at-work") || screenshots::ShootAtWork(out);
    const bool settings = !wanted("settings") || screenshots::ShootSettings(out);
    return firstLook && service && finished && atWork && settings ? 0 : 1;
}
