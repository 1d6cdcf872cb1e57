// The interface service: lays out every canvas, routes mouse and touch to the top-most target,
// drives the floating joystick, and builds the frame's draw list (UiDrawList.h) in the Draw
// phase, before the renderer draws it. All calls reach the current runtime's Ui.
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

    // Window size in pixels (> 0); the app reports it every frame. Default 540 x 960.
    static void SetScreenSize(int width, int height);
    static Vector2 ScreenSize();

    // Mouse and touch, in window pixels. A Down lays the interface out afresh, so elements
    // made this frame already take touches.
    static void HandlePointer(const PointerEvent& event);
    // Drops every held pointer without clicking (the app went to the background).
    static void CancelPointers();
    // The object of the top-most raycast target under `point` (window pixels) in the last
    // layout, or nullptr when the point is on no target.
    static SceneObject* FindTargetAt(Vector2 point);

    // How world anchors reach the camera; without one they stay hidden.
    static void SetWorldProjector(WorldProjector projector);

    // Lays out and builds the draw list now; the Draw phase does it every frame.
    static void BuildFrame();
    static const UiDrawList& DrawList();
    static const UiTexture* FindTexture(uint32_t id);  // nullptr for an unknown id

    // Counts layouts; UiRect::WasLaidOut compares against it.
    static uint64_t LayoutPass();

private:
    // One shown element of the last layout, in draw order.
    struct Node {
        ObjectRef object;
        ScreenRect rect;      // laid out, window pixels
        glm::mat3 visual{1};  // layout space to window pixels: scale and turn of the subtree
        Vector4 tint{1.0f};   // buttons' state colours multiplied down the subtree
        float canvasScale = 1.0f;
        bool raycastTarget = false;
        Ref<UiButton> button;  // the nearest button at or above it in its canvas
    };
    struct PointerState {
        Ref<UiButton> button;
        Ref<FloatingJoystick> joystick;
    };

    static Ui& Instance();

    // Layout (Ui_layout.cpp)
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
    void Build();
    void Emit(UiMeshWriter& writer);
    void DrawImage(UiMeshWriter& writer, const Node& node, const UiImage& image);
    void DrawText(UiMeshWriter& writer, const Node& node, const UiText& text);
    void DrawJoystick(UiMeshWriter& writer, const FloatingJoystick& joystick);
    static const SpriteAtlas& Sprites();
    GlyphAtlas& Glyphs();

    int screenWidth = 540;
    int screenHeight = 960;
    WorldProjector projector;
    uint64_t layoutPass = 0;
    std::vector<Node> nodes;
    std::map<int, PointerState> pointers;
    UiDrawList drawList;
    std::unique_ptr<GlyphAtlas> glyphs;  // made on first use: opens SDL_ttf
};

}  // namespace engine
