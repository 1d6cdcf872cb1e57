// Renders the screenshots in docs/: the first restaurant, the player carrying a stack of ten,
// and an interface panel. Offscreen, no display needed: screenshots OUTDIR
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
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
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

SceneObject& UiElement(const std::string& name, SceneObject& parent, Vector2 anchorMin,
                       Vector2 anchorMax, Vector2 position, Vector2 size) {
    SceneObject& object = SceneObject::Create(name, &parent);
    UiRect& rect = object.AddComponent<UiRect>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(Vector2(0.5f));
    rect.SetAnchoredPosition(position);
    rect.SetSize(size);
    return object;
}

UiText& Label(SceneObject& object, const std::string& text, float size, Color color) {
    UiText& label = object.AddComponent<UiText>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetBold(true);
    return label;
}

// An upgrade panel as the game shows them: title, three rows with icon, name and price.
void BuildPanel(SceneObject& canvas) {
    SceneObject& dim = UiElement("Dim", canvas, Vector2(0), Vector2(1), Vector2(0), Vector2(0));
    UiImage& shade = dim.AddComponent<UiImage>();
    shade.SetColor(Color(0, 0, 0, 0.45f));
    shade.SetRaycastTarget(true);
    SceneObject& panel =
        UiElement("Panel", dim, Vector2(0.5f), Vector2(0.5f), Vector2(0), Vector2(900, 1100));
    UiImage& back = panel.AddComponent<UiImage>();
    back.SetSprite(UiSprite::RoundedRect);
    back.SetColor(Color(1.0f, 0.97f, 0.9f, 1.0f));
    Label(UiElement("Title", panel, Vector2(0.5f, 0), Vector2(0.5f, 0), Vector2(0, 110),
                    Vector2(800, 120)),
          "UPGRADES", 84, Color(0.85f, 0.33f, 0.25f, 1));
    struct Row {
        const char* name;
        UiSprite icon;
        const char* price;
        bool affordable;
    };
    const Row rows[] = {{"Player Speed", UiSprite::Speed, "250", true},
                        {"Capacity", UiSprite::Capacity, "375", true},
                        {"Profit", UiSprite::Profit, "2.53k", false}};
    for (int index = 0; index < 3; ++index) {
        const Row& row = rows[index];
        const float y = 300.0f + static_cast<float>(index) * 250.0f;
        SceneObject& line = UiElement(row.name, panel, Vector2(0.5f, 0), Vector2(0.5f, 0),
                                      Vector2(0, y), Vector2(800, 210));
        UiImage& card = line.AddComponent<UiImage>();
        card.SetSprite(UiSprite::RoundedRect);
        card.SetColor(Color(0.99f, 0.88f, 0.72f, 1));
        UiImage& icon = UiElement("Icon", line, Vector2(0, 0.5f), Vector2(0, 0.5f), Vector2(110, 0),
                                  Vector2(140, 140))
                            .AddComponent<UiImage>();
        icon.SetSprite(row.icon);
        icon.SetColor(Color(0.3f, 0.7f, 0.68f, 1));
        Label(UiElement("Name", line, Vector2(0, 0.5f), Vector2(0, 0.5f), Vector2(330, -30),
                        Vector2(300, 80)),
              row.name, 46, Color(0.35f, 0.22f, 0.16f, 1));
        UiImage& level = UiElement("Level", line, Vector2(0, 0.5f), Vector2(0, 0.5f),
                                   Vector2(330, 45), Vector2(300, 28))
                             .AddComponent<UiImage>();
        level.SetSprite(UiSprite::RoundedRect);
        level.SetFillMethod(UiFillMethod::Horizontal);
        level.SetFillAmount(0.4f);
        level.SetColor(Color(0.95f, 0.6f, 0.2f, 1));
        SceneObject& button = UiElement("Buy", line, Vector2(1, 0.5f), Vector2(1, 0.5f),
                                        Vector2(-140, 0), Vector2(220, 130));
        UiImage& face = button.AddComponent<UiImage>();
        face.SetSprite(UiSprite::RoundedRect);
        face.SetColor(Color(0.36f, 0.75f, 0.36f, 1));
        button.AddComponent<UiButton>().SetInteractable(row.affordable);
        Label(UiElement("Price", button, Vector2(0), Vector2(1), Vector2(0), Vector2(0)), row.price,
              52, Color(1, 1, 1, 1));
    }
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

    for (size_t index = 0; index < runtime.ActiveScene().RootCount(); ++index) {
        SceneObject& root = runtime.ActiveScene().GetRoot(index);
        if (root.GetComponent<Canvas>() != nullptr) {
            BuildPanel(root);
            break;
        }
    }
    Step(runtime, 2);
    ok = renderer.SaveScreenshot(out + "/panel.png") && ok;
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return ok ? 0 : 1;
}
