// The Ui service: window size, the frame's build, and the calls that reach it.
#include "engine/ui/Ui.h"

#include "engine/core/Log.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/GlyphAtlas_local.h"
#include "engine/ui/SpriteAtlas_local.h"
#include "engine/ui/UiMesh_local.h"

namespace engine {

Ui::Ui(Runtime& runtime) {
    runtime.AddPhaseHandler(FramePhase::Draw, [this] { Build(); });
}

Ui::~Ui() = default;

Ui& Ui::Instance() {
    return Runtime::Current().GetService<Ui>();
}

void Ui::SetScreenSize(int width, int height) {
    Ui& ui = Instance();
    if (width <= 0 || height <= 0) {
        // A minimised window reports nothing useful; keep laying out for the last real size.
        return;
    }
    ui.screenWidth = width;
    ui.screenHeight = height;
}

Vector2 Ui::ScreenSize() {
    const Ui& ui = Instance();
    return {static_cast<float>(ui.screenWidth), static_cast<float>(ui.screenHeight)};
}

void Ui::HandlePointer(const PointerEvent& event) {
    Ui& ui = Instance();
    switch (event.kind) {
        case PointerEvent::Kind::Down:
            ui.PointerDown(event.pointerId, event.position);
            break;
        case PointerEvent::Kind::Move:
            ui.PointerMove(event.pointerId, event.position);
            break;
        case PointerEvent::Kind::Up:
            ui.PointerUp(event.pointerId, event.position);
            break;
    }
}

void Ui::CancelPointers() {
    Ui& ui = Instance();
    while (!ui.pointers.empty()) {
        ui.ReleasePointer(ui.pointers.begin()->first);
    }
}

SceneObject* Ui::FindTargetAt(Vector2 point) {
    const Ui& ui = Instance();
    const int hit = ui.HitTest(point);
    return hit >= 0 ? ui.nodes[static_cast<size_t>(hit)].object.Get() : nullptr;
}

void Ui::SetWorldProjector(WorldProjector value) {
    Instance().projector = std::move(value);
}

void Ui::BuildFrame() {
    Instance().Build();
}

const UiDrawList& Ui::DrawList() {
    return Instance().drawList;
}

const UiTexture* Ui::FindTexture(uint32_t id) {
    Ui& ui = Instance();
    if (id == GlyphTextureId && ui.glyphs) {
        return &ui.glyphs->Texture();
    }
    if (id == SpriteTextureId) {
        return &Sprites().Texture();
    }
    return nullptr;
}

uint64_t Ui::LayoutPass() {
    const Ui* ui = Runtime::Exists() ? Runtime::Current().FindService<Ui>() : nullptr;
    return ui != nullptr ? ui->layoutPass : 0;
}

void Ui::Build() {
    Layout();
    FeedJoysticks();
    // A glyph atlas that grew or started over mid-build leaves earlier text with stale
    // coordinates; the second pass finds every glyph already in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        drawList.vertices.clear();
        drawList.indices.clear();
        drawList.commands.clear();
        UiMeshWriter writer(drawList);
        Emit(writer);
        if (!glyphs || !glyphs->TakeLayoutChanged()) {
            break;
        }
    }
    if (glyphs) {
        glyphs->Publish();
    }
}

const SpriteAtlas& Ui::Sprites() {
    return SpriteAtlas::Shared();
}

GlyphAtlas& Ui::Glyphs() {
    if (!glyphs) {
        glyphs = std::make_unique<GlyphAtlas>();
    }
    return *glyphs;
}

const UiDrawList& CurrentUiDrawList() {
    static const UiDrawList empty;
    if (!Runtime::Exists()) {
        return empty;
    }
    const Ui* ui = Runtime::Current().FindService<Ui>();
    return ui != nullptr ? Ui::DrawList() : empty;
}

const UiTexture* FindUiTexture(uint32_t id) {
    if (!Runtime::Exists() || Runtime::Current().FindService<Ui>() == nullptr) {
        return nullptr;
    }
    return Ui::FindTexture(id);
}

}  // namespace engine
