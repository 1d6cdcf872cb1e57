/*
 * Sets up a running game on a throwaway save folder, drives it frame by frame and writes pictures
 * of it. Start must succeed before anything else, since the other calls reach the game through the
 * runtime it makes. Step is the one place where frames run: Tap, StopBot and CutTo all go through
 * it, so each of them also moves the game on a little. The window opens late, through
 * BeginDrawing, which Shoot calls itself when nobody has yet.
 */
#include "tools/screenshots/ShotSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenProjection.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"

using namespace engine;

namespace screenshots {

void Complain(const std::string& what) {
    std::fprintf(stderr, "screenshots: %s\n", what.c_str());
}

ShotSession::ShotSession(std::string name, uint64_t seed, std::string scene)
    : name(std::move(name)), seed(seed), scene(std::move(scene)) {}

// The order matters: the runtime holds a bare pointer to the content library and its renderer
// draws to the window, so these are released by hand rather than left to the members' own order.
// The folder goes last, once nothing made here is left to use it. An error in removing it is
// ignored.
ShotSession::~ShotSession() {
    bot.reset();
    window.reset();
    runtime.reset();
    content.reset();
    SettingsStore::ResetShared();
    if (!dataFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
}

bool ShotSession::Start() {
    // A save folder of its own, made new: a new player, and no clash with another run.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("stackserve-screenshots-" + name + "-XXXXXX"))
            .string();
    // mkdtemp replaces the X's in the string itself, so afterwards `pattern` holds the real folder
    // name. On failure dataFolder stays empty and the destructor deletes nothing.
    if (mkdtemp(pattern.data()) == nullptr) {
        Complain("cannot make a save folder like " + pattern + " in the temporary folder");
        return false;
    }
    dataFolder = pattern;
    if (!DataFolder::Initialize(dataFolder)) {
        return false;
    }
    SettingsStore::ResetShared();
    // Seeded before the runtime and scene exist, so random draws made while loading repeat from
    // run to run too.
    Random::Shared().Seed(seed);
    runtime = std::make_unique<engine::Runtime>();
    content = std::make_unique<ContentLibrary>(STACKSERVE_CONTENT_DIR);
    if (!content->LoadBuildList()) {
        Complain(std::string("cannot read the build list in ") + STACKSERVE_CONTENT_DIR);
        return false;
    }
    runtime->SetSceneSource(content.get());
    // The interface draws after the scene, so its service exists before the renderer's.
    runtime->GetService<Ui>();
    Ui::SetScreenSize(Width, Height);
    Ui::SetWorldProjector(
        [](Vector3 world, Vector2& screen) { return ProjectToScreen(world, screen); });
    // The scene is found by its place in the build list, so the list has to be loaded by now.
    if (!runtime->LoadSceneNow(content->BuildIndexOf(scene))) {
        Complain("cannot load " + scene + " (see the log above)");
        return false;
    }
    return true;
}

void ShotSession::Step(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        // Where a player's touches come in: before the frame reads its input.
        if (bot) {
            bot->Step();
        }
        runtime->RunFrame(FrameSeconds);
    }
}

// False when the path finds no object, the object has no UiRect, or no frame has laid it out yet.
// A caller needs to Step at least once before the first tap.
bool ShotSession::Tap(const std::string& path) {
    SceneObject* target = runtime->ActiveScene().FindByPath(path);
    const UiRect* rect = target ? target->GetComponent<UiRect>() : nullptr;
    if (rect == nullptr || !rect->WasLaidOut()) {
        Complain("nothing to tap at " + path);
        return false;
    }
    const Vector2 at = rect->LastScreenRect().Center();
    // Down and up share the pointer number and the spot, and no frame runs in between. The two
    // frames afterwards let the interface respond before the caller goes on.
    Ui::HandlePointer({PointerEvent::Kind::Down, 1, at});
    Ui::HandlePointer({PointerEvent::Kind::Up, 1, at});
    Step(2);
    return true;
}

void ShotSession::StartBot() {
    bot = std::make_unique<game::AutoplayBot>();
}

void ShotSession::StopBot() {
    // Released before the frames below run, or Step would let the bot touch the screen again.
    bot.reset();
    // The bot's thumb leaves the screen: the joystick lets go and the player stands still.
    Ui::CancelPointers();
    Step(2);
}

// Safe to repeat: once a window is open, later calls change nothing. It needs the runtime from
// Start.
bool ShotSession::BeginDrawing() {
    if (window) {
        return true;
    }
    window = PlatformWindow::OpenOffscreen(Width, Height, 4);
    if (!window) {
        Complain("no offscreen window could be opened (is SDL_VIDEODRIVER=offscreen set?)");
        return false;
    }
    Renderer& renderer = runtime->GetService<Renderer>();
    renderer.UseWindow(*window);
    renderer.SetShadowFilter(ShadowFilter::Soft);
    return true;
}

void ShotSession::FrameCloseUp(Vector3 subject, float distance) {
    const Camera* main = Camera::Main();
    if (main == nullptr) {
        Complain("the scene has no main camera to frame a close-up with");
        return;
    }
    const Transform& view = main->GetTransform();
    // Backs away from the subject against the view direction, so the subject sits in the middle.
    // With forward (0, 0, 1), distance 5 and the subject at the origin, the camera stands at (0,
    // 0, -5).
    CutTo(subject - view.Forward() * distance, view.Rotation());
}

void ShotSession::FrameCloseUp(Vector3 subject, float distance, float yaw) {
    const Camera* main = Camera::Main();
    if (main == nullptr) {
        Complain("the scene has no main camera to frame a close-up with");
        return;
    }
    // Only the pitch is taken from the main camera; yaw comes from the caller and roll is zero,
    // which keeps the horizon level.
    const float pitch = main->GetTransform().EulerAngles().x;
    const Quaternion rotation = Quat::Euler(Vector3(pitch, yaw, 0.0f));
    CutTo(subject - rotation * Vec3::Forward * distance, rotation);
}

void ShotSession::CutTo(Vector3 position, Quaternion rotation) {
    SceneObject& closeUp = SceneObject::Create("CloseUpCamera");
    closeUp.GetTransform().SetPositionAndRotation(position, rotation);
    // Enabled last, so the rig makes it the live view; a cut, not a blend.
    closeUp.AddComponent<VirtualCamera>().blendSeconds = 0.0f;
    // One frame has to pass for the new view to take hold, so a Shoot straight after shows it.
    Step(1);
}

// Runs no game frame of its own: the picture shows the state the last Step left. Without a window,
// nothing is written.
bool ShotSession::Shoot(const std::string& path) {
    return BeginDrawing() && runtime->GetService<Renderer>().SaveScreenshot(path);
}

}  // namespace screenshots
