// One fresh restaurant for a set of screenshots, as a new player's first start: its own runtime,
// throwaway save folder and seed, so every set is deterministic and none depends on another.
// The autoplay bot can play it for a while, a close-up camera can frame a subject, and the
// scene is drawn offscreen only from the first shot on (software rendering is slow).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PlatformWindow.h"
#include "game/autoplay/AutoplayBot.h"

namespace screenshots {

class ShotSession {
public:
    static constexpr int Width = 540;  // window pixels, the game's default portrait window
    static constexpr int Height = 960;
    static constexpr float FrameSeconds = 1.0f / 60.0f;  // the headless runs' frame time

    // `name` starts the name of the throwaway save folder made in the system's temporary folder.
    // `scene` is the restaurant it opens.
    ShotSession(std::string name, uint64_t seed, std::string scene = "Restaurant01");
    ~ShotSession();
    ShotSession(const ShotSession&) = delete;
    ShotSession& operator=(const ShotSession&) = delete;

    // Loads the first restaurant. False, said on standard error, when it cannot.
    bool Start();
    engine::Runtime& Runtime() { return *runtime; }

    // Frames at the headless frame time; the bot, while playing, acts before each.
    void Step(int frames);
    // Steps until `done` holds, for at most `seconds` of game time; false if it never did.
    template <class Condition>
    bool StepUntil(Condition done, double seconds) {
        const int limit = static_cast<int>(seconds / FrameSeconds);
        for (int frame = 0; frame < limit && !done(); ++frame) {
            Step(1);
        }
        return done();
    }
    // A finger's tap on the middle of the interface element at `path`, as a player would give it.
    bool Tap(const std::string& path);

    // The autoplay bot takes the joystick, as with --autoplay, until StopBot lifts its finger.
    void StartBot();
    void StopBot();

    // Draws every frame from now on, into an offscreen window. False when none can be opened.
    bool BeginDrawing();
    // Cuts the main camera to look at `subject` from `distance` world units along the game
    // camera's own view direction: the same angle as in play, only nearer.
    void FrameCloseUp(engine::Vector3 subject, float distance);
    // The same, looking down at the game camera's pitch but turned to face `yaw` (degrees
    // clockwise from north, seen from above): for a subject a wall hides from the game's angle.
    void FrameCloseUp(engine::Vector3 subject, float distance, float yaw);
    // Draws the frame and writes it to `path` (drawing from now on, if not yet).
    bool Shoot(const std::string& path);

private:
    // Makes the live view a camera of its own at `position`, turned to `rotation`.
    void CutTo(engine::Vector3 position, engine::Quaternion rotation);

    std::string name;
    std::string dataFolder;  // empty until made
    uint64_t seed;
    std::string scene;
    std::unique_ptr<engine::ContentLibrary> content;
    std::unique_ptr<engine::Runtime> runtime;
    // Declared after the runtime so it closes first, as the game's own window does.
    std::unique_ptr<engine::PlatformWindow> window;
    std::unique_ptr<game::AutoplayBot> bot;
};

// "screenshots: <what>", on standard error.
void Complain(const std::string& what);

}  // namespace screenshots
