// Where an interface element sits inside its parent's rectangle. Coordinates run from the
// top-left corner with y going DOWN, as on the window: anchor (0, 0) is the parent's top-left
// corner and (1, 1) its bottom-right. The third component of each Vector3 is ignored.
//
//   The anchors mark a point (anchorMin == anchorMax) or a stretch of the parent; the element's
//   size is the anchored stretch plus `size`; its pivot sits at the anchor point (the pivot's
//   share of the stretch) moved by `anchoredPosition`. So a point-anchored element is `size`
//   big, and one anchored (0, 0)-(1, 1) with size 0 covers its parent exactly.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A rectangle in window pixels, top-left origin.
struct ScreenRect {
    Vector2 position{0.0f};  // top-left corner
    Vector2 size{0.0f};
    Vector2 Center() const { return position + size * 0.5f; }
    Vector2 Max() const { return position + size; }  // bottom-right corner
    bool Contains(Vector2 point) const {
        return point.x >= position.x && point.y >= position.y && point.x < position.x + size.x &&
               point.y < position.y + size.y;
    }
};

class UiRect : public Component {
public:
    // A rect made or freed moves what is laid out: both mark the interface changed.
    UiRect();
    ~UiRect() override;

    // Designer fields: anchorMin, anchorMax, pivot, anchoredPosition, size.
    void DeclareFields(FieldVisitor& fields) override;

    Vector2 AnchorMin() const { return {anchorMin.x, anchorMin.y}; }
    Vector2 AnchorMax() const { return {anchorMax.x, anchorMax.y}; }
    Vector2 Pivot() const { return {pivot.x, pivot.y}; }
    Vector2 AnchoredPosition() const { return {anchoredPosition.x, anchoredPosition.y}; }
    Vector2 Size() const { return {size.x, size.y}; }
    // The setters mark the interface changed when the value really changes.
    void SetAnchors(Vector2 min, Vector2 max);  // each in [0, 1] of the parent
    void SetPivot(Vector2 value);               // [0, 1] of the element itself
    void SetAnchoredPosition(Vector2 value);    // reference pixels, y down
    void SetSize(Vector2 value);                // reference pixels

    // Where this element goes inside `parent` (window pixels) at `scale` window pixels per
    // reference pixel.
    ScreenRect Place(const ScreenRect& parent, float scale) const;

    // The rectangle of the current layout (window pixels), and whether it shows this element
    // at all: hidden objects, world anchors off screen and elements outside any canvas are not
    // laid out. Both lay the interface out first when something changed.
    const ScreenRect& LastScreenRect() const;
    bool WasLaidOut() const;

private:
    friend class Ui;
    Vector3 anchorMin{0.5f, 0.5f, 0.0f};
    Vector3 anchorMax{0.5f, 0.5f, 0.0f};
    Vector3 pivot{0.5f, 0.5f, 0.0f};
    Vector3 anchoredPosition{0.0f};      // reference pixels
    Vector3 size{100.0f, 100.0f, 0.0f};  // reference pixels

    ScreenRect lastRect;
    uint64_t lastLayout = 0;  // the layout pass that placed it
};

}  // namespace engine
