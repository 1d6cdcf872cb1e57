// The loading screen the game opens on: its title and the progress bar part-filled.
#include "engine/core/Runtime.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

namespace screenshots {

bool ShootLoading(const std::string& out) {
    ShotSession session("loading", 5);
    if (!session.Start() || !session.BeginDrawing()) {
        return false;
    }
    // The session opens a restaurant; the game itself starts here instead.
    if (!session.Runtime().LoadSceneNow(0)) {
        Complain("cannot load the loading scene (see the log above)");
        return false;
    }
    session.Step(5 * 60);  // well into the loading time, before its fade
    return session.Shoot(out + "/loading.png");
}

}  // namespace screenshots
