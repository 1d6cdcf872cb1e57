// Renders the screenshots in docs/: the first restaurant, the player carrying a stack of ten
// and the upgrade panel, only ever from what the game itself builds. Offscreen, no display needed:
// screenshots OUTDIR
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenProjection.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "game/core/StackType.h"
#include "game/player/PlayerController.h"

using namespace engine;

namespace {

constexpr int Width = 540;
constexpr int Height = 960;

void Step(Runtime& runtime, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        runtime.RunFrame(1.0f / 60.0f);
    }
}

// A finger's tap on the middle of the element at `path`, as a player would give it.
bool Tap(Runtime& runtime, const std::string& path) {
    SceneObject* target = runtime.ActiveScene().FindByPath(path);
    const UiRect* rect = target ? target->GetComponent<UiRect>() : nullptr;
    if (rect == nullptr || !rect->WasLaidOut()) {
        std::fprintf(stderr, "screenshots: nothing to tap at %s\n", path.c_str());
        return false;
    }
    const Vector2 at = rect->LastScreenRect().Center();
    Ui::HandlePointer({PointerEvent::Kind::Down, 1, at});
    Ui::HandlePointer({PointerEvent::Kind::Up, 1, at});
    Step(runtime, 2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR\n");
        return 2;
    }
    const std::string out = argv[1];
    Log::SetConsoleLevel(LogLevel::Warning);
    // A throwaway save folder, so the pictures start from a fresh restaurant and leave
    // nothing beside them.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / "stackserve-screenshots";
    std::filesystem::remove_all(data);
    if (!DataFolder::Initialize(data.string())) {
        return 1;
    }
    AudioSystem::UseBackend(AudioBackendKind::Silent);
    Random::Shared().Seed(3);
    Runtime runtime;
    ContentLibrary content(STACKSERVE_CONTENT_DIR);
    if (!content.LoadBuildList()) {
        return 1;
    }
    runtime.SetSceneSource(&content);
    runtime.GetService<Ui>();
    Ui::SetScreenSize(Width, Height);
    Ui::SetWorldProjector(
        [](Vector3 world, Vector2& screen) { return ProjectToScreen(world, screen); });
    if (!runtime.LoadSceneNow(content.BuildIndexOf("Restaurant01"))) {
        return 1;
    }
    std::unique_ptr<PlatformWindow> window = PlatformWindow::OpenOffscreen(Width, Height, 4);
    if (!window) {
        return 1;
    }
    Renderer& renderer = runtime.GetService<Renderer>();
    renderer.UseWindow(*window);
    renderer.SetShadowFilter(ShadowFilter::Soft);
    Step(runtime, 30);
    bool ok = renderer.SaveScreenshot(out + "/overview.png");

    // Ten burgers onto the player's tray, then a few steps of walking so the pile sways.
    game::PlayerController* player = game::PlayerController::instance();
    for (int item = 0; item < 10 && player != nullptr; ++item) {
        SceneObject& burger = SceneObject::Create("Food");
        burger.AddComponent<MeshRenderer>().SetModel("Burger");
        burger.GetTransform().SetPosition(player->GetTransform().Position());
        player->Stack()->AddToStack(burger, game::StackType::Food);
        Step(runtime, 4);
    }
    Input::SetScriptedAxes(Vector2(0.6f, 0.8f));
    Step(runtime, 40);
    ok = renderer.SaveScreenshot(out + "/carrying.png") && ok;
    Input::ClearScriptedAxes();

    // The upgrade panel after two capacity levels: one row bought up and short of money for
    // the next, two still buyable.
    const std::string panel = "Canvas/UpgradePanel/Window/";
    ok = Tap(runtime, "Canvas/UpgradeButton") && ok;
    ok = Tap(runtime, panel + "PlayerCapacity/BuyButton") && ok;
    ok = Tap(runtime, panel + "PlayerCapacity/BuyButton") && ok;
    Step(runtime, 10);
    ok = renderer.SaveScreenshot(out + "/panel.png") && ok;

    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return ok ? 0 : 1;
}
