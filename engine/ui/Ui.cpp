// The Ui service: window size, the canvases, the draw list on demand, and the calls that reach
// them.
#include "engine/ui/Ui.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputTap.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/GlyphAtlas_local.h"
#include "engine/ui/SpriteAtlas_local.h"
#include "engine/ui/UiMesh_local.h"

namespace engine {

Ui::Ui(Runtime& runtime) {
    // A held joystick steers every frame, whether or not anything is laid out or drawn.
    runtime.AddPhaseHandler(FramePhase::Draw, [this] { FeedJoysticks(); });
}

// Defined here because Ui.h only declares GlyphAtlas, and destroying the unique_ptr needs the full
// type.
Ui::~Ui() = default;

Ui& Ui::Instance() {
    return Runtime::Current().GetService<Ui>();
}

// For callers that must cope without an interface: unlike Instance(), it checks that a runtime
// exists first.
Ui* Ui::Find() {
    return Runtime::Exists() ? Runtime::Current().FindService<Ui>() : nullptr;
}

void Ui::AddCanvas(Canvas& canvas) {
    canvases.emplace_back(canvas);
    MarkChanged();
}

void Ui::RemoveCanvas(const Canvas& canvas) {
    const ObjectId id = canvas.Id();
    std::erase_if(canvases, [id](const Ref<Canvas>& shown) { return shown.RawId() == id; });
    MarkChanged();
}

void Ui::SetScreenSize(int width, int height) {
    Ui& ui = Instance();
    if (width <= 0 || height <= 0) {
        // A minimised window reports nothing useful; keep laying out for the last real size.
        return;
    }
    // The size is reported every frame, so marking a change without comparing would force a new
    // layout each time.
    if (width != ui.screenWidth || height != ui.screenHeight) {
        ui.screenWidth = width;
        ui.screenHeight = height;
        MarkChanged();
    }
}

Vector2 Ui::ScreenSize() {
    const Ui& ui = Instance();
    return {static_cast<float>(ui.screenWidth), static_cast<float>(ui.screenHeight)};
}

void Ui::SetBottomInset(float referencePixels) {
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(referencePixels >= 0.0f)) {
        Log::Warning("Interface bottom inset " + std::to_string(referencePixels) +
                     " ignored: pass a height of at least 0 reference pixels.");
        return;
    }
    Change(Instance().bottomInset, referencePixels);
}

float Ui::BottomInset() {
    return Instance().bottomInset;
}

float Ui::BottomInsetPixels() {
    const Ui& ui = Instance();
    // The smaller of the two ratios, so the reference screen would fit whole. At 540 x 960 both
    // are 0.5 and an inset of 100 becomes 50 pixels. The cap keeps the strip no taller than the
    // window.
    const float scale = std::min(static_cast<float>(ui.screenWidth) / 1080.0f,
                                 static_cast<float>(ui.screenHeight) / 1920.0f);
    return std::min(ui.bottomInset * scale, static_cast<float>(ui.screenHeight));
}

void Ui::HandlePointer(const PointerEvent& event) {
    InputEvent tapped = InputEvent::Of(InputEvent::Kind::Pointer);
    tapped.pointer = event;
    const InputTapScope tap(tapped);  // recorded, or dropped while a replay plays
    // A refused event returns before the interface is reached, so it changes no pointer state and
    // causes no layout.
    if (!tap.Admitted()) {
        return;
    }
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
    // Starts from the first entry each time, as releasing alters the map. The loop ends only
    // because ReleasePointer removes the entry it is given; keep that true.
    while (!ui.pointers.empty()) {
        ui.ReleasePointer(ui.pointers.begin()->first);
    }
}

SceneObject* Ui::FindTargetAt(Vector2 point) {
    Ui& ui = Instance();
    // Has to come before the hit test, whose result is an index into the nodes of the latest
    // layout.
    ui.EnsureLayout();
    const int hit = ui.HitTest(point);
    return hit >= 0 ? ui.nodes[static_cast<size_t>(hit)].object.Get() : nullptr;
}

void Ui::SetWorldProjector(WorldProjector value) {
    Instance().projector = std::move(value);
    // Marked on every call, since two std::function values can't be compared.
    MarkChanged();
}

void Ui::UpdateLayout() {
    Instance().EnsureLayout();
}

void Ui::BuildFrame() {
    Instance().EnsureDrawList();
}

// The reference is to the one list that is rebuilt in place, so its contents change with a later
// build.
const UiDrawList& Ui::DrawList() {
    Ui& ui = Instance();
    ui.EnsureDrawList();
    return ui.drawList;
}

const UiTexture* Ui::FindTexture(uint32_t id) {
    Ui& ui = Instance();
    // Before any text has needed glyphs there is no atlas, and the id counts as unknown; asking
    // doesn't create one.
    if (id == GlyphTextureId && ui.glyphs) {
        return &ui.glyphs->Texture();
    }
    if (id == SpriteTextureId) {
        return &Sprites().Texture();
    }
    return nullptr;
}

uint64_t Ui::LayoutPass() {
    // Goes through Find() so that reading the counter doesn't bring the interface into being.
    const Ui* ui = Find();
    return ui != nullptr ? ui->layoutPass : 0;
}

uint64_t Ui::DrawListBuilds() {
    const Ui* ui = Find();
    return ui != nullptr ? ui->drawListBuilds : 0;
}

void Ui::EnsureDrawList() {
    // The layout comes first because it may raise layoutPass. When the list already shows that
    // pass, nothing is rebuilt, so repeated calls in a frame cost little.
    EnsureLayout();
    if (drawListPass == layoutPass) {
        return;
    }
    BuildDrawList();
    drawListPass = layoutPass;
    ++drawListBuilds;
}

void Ui::BuildDrawList() {
    // A glyph atlas that grew or started over mid-build leaves earlier text with stale
    // coordinates; the second pass finds every glyph already in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        drawList.vertices.clear();
        drawList.indices.clear();
        drawList.commands.clear();
        UiMeshWriter writer(drawList);
        Emit(writer);
        // No atlas means no text was drawn, so one pass is enough. Asking also resets the flag, so
        // the second pass reports only its own changes.
        if (!glyphs || !glyphs->TakeLayoutChanged()) {
            break;
        }
    }
    // Published after the last pass, so a repeated build gives the texture one new version at
    // most.
    if (glyphs) {
        glyphs->Publish();
    }
}

const SpriteAtlas& Ui::Sprites() {
    return SpriteAtlas::Shared();
}

// BuildDrawList and FindTexture test the pointer directly instead of calling this, so they don't
// create the atlas.
GlyphAtlas& Ui::Glyphs() {
    if (!glyphs) {
        glyphs = std::make_unique<GlyphAtlas>();
    }
    return *glyphs;
}

const UiDrawList& CurrentUiDrawList() {
    // A static list, so the returned reference stays valid when there is no interface to ask.
    static const UiDrawList empty;
    return Ui::Find() != nullptr ? Ui::DrawList() : empty;
}

const UiTexture* FindUiTexture(uint32_t id) {
    return Ui::Find() != nullptr ? Ui::FindTexture(id) : nullptr;
}

}  // namespace engine
