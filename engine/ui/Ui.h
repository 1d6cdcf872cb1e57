// The interface service: lays out every canvas, routes mouse and touch to the top-most target,
// drives the floating joystick, and builds the draw list (UiDrawList.h) the renderer draws.
// All calls reach the current runtime's Ui.
//
// Work on demand: the layout is redone only when something it depends on changed since the
// last one (see MarkChanged), and only when someone needs it: a hit test, a touch, a rect's
// last-layout query, or the renderer asking for the draw list. A headless run that draws
// nothing and takes no touches lays nothing out. World-anchored elements count as changed on
// every new frame, as their camera and targets move.
//
// Draw order: canvases by ascending sortOrder (creation order among equals); inside a canvas,
// parents before children and earlier siblings before later ones. Touches go the other way:
// the last-drawn raycast target under the pointer gets it. A target inside a button (or the
// button itself) presses that button; any other target just swallows the touch, and a touch
// on no target starts the floating joystick.
//
// An element's transform matters only for drawing and touches, not for layout: its local
// scale (x, y) and turn about z (degrees, clockwise on screen) apply to it and its subtree
// about its pivot, so tweens can punch and spin interface elements.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/Runtime.h"
#include "engine/platform/PointerEvent.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class FloatingJoystick;
class GlyphAtlas;
class SpriteAtlas;
class UiButton;
class UiImage;
class UiMeshWriter;
class UiText;
class UiWorldAnchor;

class Ui final : public RuntimeService {
public:
    // Projects a world point to window pixels (top-left origin); false when it is behind the
    // camera or there is no camera.
    using WorldProjector = std::function<bool(Vector3 world, Vector2& screenPixels)>;
    // Texture ids in the draw list.
    static constexpr uint32_t GlyphTextureId = 1;
    static constexpr uint32_t SpriteTextureId = 2;

    explicit Ui(Runtime& runtime);
    ~Ui() override;

    // The current runtime's interface; nullptr without a runtime or before its first use.
    static Ui* Find();

    // Window size in pixels (> 0); the app reports it every frame. Default 540 x 960.
    static void SetScreenSize(int width, int height);
    static Vector2 ScreenSize();

    // Mouse and touch, in window pixels. Each hit test sees the current layout, so elements
    // made or moved this frame already take touches.
    static void HandlePointer(const PointerEvent& event);
    // Drops every held pointer without clicking (the app went to the background).
    static void CancelPointers();
    // The object of the top-most raycast target under `point` (window pixels) in the current
    // layout, or nullptr when the point is on no target.
    static SceneObject* FindTargetAt(Vector2 point);

    // A strip along the bottom of the window the canvases leave free (the advert banner), in
    // reference pixels of the 1080 x 1920 reference screen (>= 0; 0 for none). Every canvas
    // but those that ignore it lays out in the window above the strip, so elements anchored to
    // the bottom move up with it. It applies to the whole window whatever a canvas's own
    // reference size, so every canvas stops at the same height.
    static void SetBottomInset(float referencePixels);
    static float BottomInset();
    // The inset in window pixels at the current window size.
    static float BottomInsetPixels();

    // How world anchors reach the camera; without one they stay hidden.
    static void SetWorldProjector(WorldProjector projector);

    // Tells the interface that something its layout or drawing depends on changed. The
    // elements' own setters, their showing and hiding, and their creation and freeing call it;
    // changes of the scene tree (activation, parents, transforms) are found by the interface
    // itself. Safe to call with no runtime.
    static void MarkChanged() { ++changeCount; }
    // Stores `value` in `field` and marks a change, only when they differ: for the elements'
    // setters.
    template <class T, class U>
    static void Change(T& field, U&& value) {
        if (field != value) {
            field = std::forward<U>(value);
            MarkChanged();
        }
    }
    // Lays out now if anything changed since the last layout; the queries above and below do
    // it for you.
    static void UpdateLayout();
    // Brings the layout and the draw list up to date; DrawList() does the same.
    static void BuildFrame();
    // The interface as it stands, built on this call when it changed since the last one.
    static const UiDrawList& DrawList();
    static const UiTexture* FindTexture(uint32_t id);  // nullptr for an unknown id

    // Layouts done so far; UiRect::WasLaidOut compares against it. Reading it lays nothing out.
    static uint64_t LayoutPass();
    // Draw lists built so far: stays put while no frame is drawn.
    static uint64_t DrawListBuilds();

private:
    friend class Canvas;

    // What a node draws, in its components' order. The pointers are good while the layout is
    // fresh: freeing an element marks a change.
    struct Part {
        enum class Kind { Image, Text, Joystick };
        Kind kind;
        Behaviour* component;
    };
    // One shown element of the last layout, in draw order.
    struct Node {
        ObjectRef object;
        ScreenRect rect;      // laid out, window pixels
        glm::mat3 visual{1};  // layout space to window pixels: scale and turn of the subtree
        Vector4 tint{1.0f};   // buttons' state colours multiplied down the subtree
        float canvasScale = 1.0f;
        bool raycastTarget = false;
        Ref<UiButton> button;            // the nearest button at or above it in its canvas
        const UiRect* uiRect = nullptr;  // nullptr for none (a canvas root, a plain group)
        uint32_t firstPart = 0;          // its parts: parts[firstPart, firstPart + partCount)
        uint32_t partCount = 0;
    };
    // The state of the scene tree a layout read, for each object it visited: what changed
    // there is found by comparing, as the tree has no change signal of its own.
    struct TreeWatch {
        ObjectRef object;
        bool shown = false;     // laid out; false for a hidden child it skipped
        uint64_t children = 0;  // count and order of the children (a hash of their serials)
        Vector3 localScale{1.0f};
        Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct PointerState {
        Ref<UiButton> button;
        Ref<FloatingJoystick> joystick;
    };

    static Ui& Instance();

    // Canvases, shown ones only, kept by their hooks
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(const Canvas& canvas);

    // Layout (Ui_layout.cpp)
    bool LayoutIsStale() const;
    void EnsureLayout();
    void Layout();
    void LayoutObject(SceneObject& object, const ScreenRect& parentRect, const glm::mat3& visual,
                      Vector4 tint, Ref<UiButton> button, float scale, bool isCanvasRoot);
    int HitTest(Vector2 point) const;  // index into nodes, -1 for none

    // Pointers (Ui_pointer.cpp)
    void PointerDown(int pointerId, Vector2 position);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    void ReleasePointer(int pointerId);
    FloatingJoystick* IdleJoystick() const;
    void FeedJoysticks();

    // Drawing (Ui_draw.cpp)
    void EnsureDrawList();
    void BuildDrawList();
    void Emit(UiMeshWriter& writer);
    void DrawImage(UiMeshWriter& writer, const Node& node, const UiImage& image);
    void DrawText(UiMeshWriter& writer, const Node& node, const UiText& text);
    void DrawJoystick(UiMeshWriter& writer, const FloatingJoystick& joystick);
    static const SpriteAtlas& Sprites();
    GlyphAtlas& Glyphs();

    // Bumped by MarkChanged; shared by every runtime, as an extra layout is harmless.
    static inline uint64_t changeCount = 0;

    int screenWidth = 540;
    int screenHeight = 960;
    float bottomInset = 0.0f;  // reference pixels
    WorldProjector projector;
    std::vector<Ref<Canvas>> canvases;  // shown canvases, in the order they were shown

    // The last layout, and what it was made from
    uint64_t layoutPass = 0;  // 0: never laid out
    uint64_t layoutChangeCount = 0;
    int64_t layoutFrame = 0;
    bool followsWorld = false;  // it placed (or hid) a world anchor
    bool layingOut = false;
    std::vector<Node> nodes;
    std::vector<Part> parts;
    std::vector<TreeWatch> watches;

    uint64_t drawListPass = 0;  // the layout the draw list shows
    uint64_t drawListBuilds = 0;
    std::map<int, PointerState> pointers;
    UiDrawList drawList;
    std::unique_ptr<GlyphAtlas> glyphs;  // made on first use: opens SDL_ttf
};

}  // namespace engine
