// The settings panel over the restaurant as it opens, with the music switched off and the sound
// left on, so both looks of a switch show.
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

namespace screenshots {

bool ShootSettings(const std::string& out) {
    ShotSession session("settings", 3);
    if (!session.Start() || !session.BeginDrawing()) {
        return false;
    }
    session.Step(30);
    bool ok = session.Tap("Canvas/SettingsPanel/SettingsButton");
    ok = session.Tap("Canvas/SettingsPanel/Panel/Window/Music/Toggle") && ok;
    session.Step(10);
    return session.Shoot(out + "/settings.png") && ok;
}

}  // namespace screenshots
