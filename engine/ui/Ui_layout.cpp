// Laying the canvases out, parent first, when something changed; and finding the top-most
// target under a point.
#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWorldAnchor.h"

namespace engine {

namespace {

// Scale and turn (degrees, clockwise on screen) about `pivot`, in window pixels.
glm::mat3 TurnAndScaleAbout(Vector2 pivot, float degrees, Vector2 scale) {
    // A turn of 90 with scale 1 sends the point one pixel right of the pivot to one pixel below
    // it, since y grows downwards.
    const float radians = glm::radians(degrees);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Columns: glm is column-major. With y down, this turn is clockwise on screen.
    const glm::mat3 turnScale(c * scale.x, s * scale.x, 0.0f, -s * scale.y, c * scale.y, 0.0f, 0.0f,
                              0.0f, 1.0f);
    const glm::mat3 toPivot(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, pivot.x, pivot.y, 1.0f);
    const glm::mat3 fromPivot(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -pivot.x, -pivot.y, 1.0f);
    // Applied right to left: the pivot moves to the origin, the scale and turn act there, then it
    // moves back. The pivot itself thus stays where it is.
    return toPivot * turnScale * fromPivot;
}

// The children of `object` in order, folded into one number: a child added, removed or moved
// changes it.
uint64_t ChildrenSignature(const SceneObject& object) {
    uint64_t signature = object.ChildCount();
    for (size_t index = 0; index < object.ChildCount(); ++index) {
        // Multiplying before each add makes order count: serials 5 then 7 fold differently from 7
        // then 5. Overflow simply wraps, as the type is unsigned.
        signature = signature * 1099511628211ULL + object.GetChild(index).CreationSerial();
    }
    return signature;
}

}  // namespace

bool Ui::LayoutIsStale() const {
    // A pass count of zero means nothing has been laid out yet.
    if (layoutPass == 0 || layoutChangeCount != changeCount) {
        return true;
    }
    if (followsWorld && layoutFrame != Time::FrameCount()) {
        return true;  // the camera or the anchors' targets may have moved
    }
    // Not dereferenced before the change count above said nothing was freed.
    for (const Node& node : nodes) {
        if (node.uiRect != nullptr && node.uiRect->IsDestroyed()) {
            return true;
        }
        // A non-empty id tells a node whose button has gone from one that never had a button.
        if (node.button.RawId() != ObjectId{} && node.button.Get() == nullptr) {
            return true;  // a button destroyed on its own no longer takes touches
        }
        for (uint32_t index = 0; index < node.partCount; ++index) {
            if (parts[node.firstPart + index].component->IsDestroyed()) {
                return true;
            }
        }
    }
    for (const TreeWatch& watch : watches) {
        const SceneObject* object = watch.object.Get();
        if (object == nullptr) {
            return true;
        }
        if (object->ActiveInHierarchy() != watch.shown) {
            return true;
        }
        // A hidden object's watch was stored with just the object and the flag, so there is
        // nothing else to compare.
        if (!watch.shown) {
            continue;
        }
        const Transform& transform = object->GetTransform();
        // Scale and rotation feed the matrix built in LayoutObject. Local position is not read
        // there, so moving it does not make the layout stale.
        if (ChildrenSignature(*object) != watch.children ||
            transform.LocalScale() != watch.localScale ||
            transform.LocalRotation() != watch.localRotation) {
            return true;
        }
    }
    return false;
}

void Ui::EnsureLayout() {
    // While Layout runs, nodes, parts and watches are half filled. A nested call returns here
    // instead of clearing them under the running pass.
    if (!layingOut && LayoutIsStale()) {
        Layout();
    }
}

void Ui::Layout() {
    layingOut = true;
    ++layoutPass;
    // Taken first: a change made while laying out calls for another layout.
    layoutChangeCount = changeCount;
    layoutFrame = Time::FrameCount();
    // LayoutObject sets this again if it meets an enabled world anchor, so the layout is redone
    // each frame only while one is in use.
    followsWorld = false;
    nodes.clear();
    parts.clear();
    watches.clear();

    std::vector<Canvas*> shown;
    for (const Ref<Canvas>& canvas : canvases) {
        if (Canvas* live = canvas.Get(); live != nullptr && live->IsActiveAndEnabled()) {
            shown.push_back(live);
        }
    }
    // Lower sort orders are laid out first, so their nodes come earlier and HitTest reaches them
    // last. The creation serial settles ties, because std::sort does not keep equal elements in
    // their former order.
    std::sort(shown.begin(), shown.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortOrder() != b->SortOrder()) {
            return a->SortOrder() < b->SortOrder();
        }
        return a->CreationSerial() < b->CreationSerial();
    });
    const ScreenRect window{
        Vector2(0.0f), Vector2(static_cast<float>(screenWidth), static_cast<float>(screenHeight))};
    ScreenRect aboveInset = window;
    // Only the height shrinks, so the top edge stays at 0: a 2000 pixel window with an inset of
    // 100 leaves y from 0 to 1900.
    aboveInset.size.y -= BottomInsetPixels();
    for (Canvas* canvas : shown) {
        LayoutObject(canvas->Owner(), canvas->IgnoresBottomInset() ? window : aboveInset,
                     glm::mat3(1.0f), Color(1.0f), nullptr, canvas->Scale(), true);
    }
    layingOut = false;
}

void Ui::LayoutObject(SceneObject& object, const ScreenRect& parentRect, const glm::mat3& visual,
                      Vector4 tint, Ref<UiButton> button, float scale, bool isCanvasRoot) {
    if (!isCanvasRoot && object.GetComponent<Canvas>() != nullptr) {
        return;  // a canvas of its own, laid out in its own sort order
    }
    // One pass over the components finds everything this node needs, for this layout and the
    // draw lists and hit tests made from it.
    UiRect* uiRect = nullptr;
    const UiWorldAnchor* anchor = nullptr;
    UiButton* ownButton = nullptr;
    bool raycastImage = false;
    // All of this object's parts are added before any child is visited, so they form one unbroken
    // run from here.
    const auto firstPart = static_cast<uint32_t>(parts.size());
    for (const auto& owned : object.Components()) {
        Component* component = owned.get();
        if (component->IsDestroyed()) {
            continue;
        }
        if (auto* rect = ComponentCast<UiRect>(component)) {
            // A canvas root ignores its own UiRect and fills the area it was given. Elsewhere the
            // first live UiRect wins.
            if (uiRect == nullptr && !isCanvasRoot) {
                uiRect = rect;
            }
            continue;
        }
        auto* behaviour = ComponentCast<Behaviour>(component);
        if (behaviour == nullptr || !behaviour->IsActiveAndEnabled()) {
            continue;
        }
        if (const auto* image = ComponentCast<const UiImage>(behaviour)) {
            parts.push_back({Part::Kind::Image, behaviour});
            raycastImage = raycastImage || image->RaycastTarget();
        } else if (ComponentCast<const UiText>(behaviour) != nullptr) {
            parts.push_back({Part::Kind::Text, behaviour});
        } else if (ComponentCast<const FloatingJoystick>(behaviour) != nullptr) {
            parts.push_back({Part::Kind::Joystick, behaviour});
        } else if (auto* button = ComponentCast<UiButton>(behaviour)) {
            ownButton = ownButton != nullptr ? ownButton : button;
        } else if (const auto* worldAnchor = ComponentCast<const UiWorldAnchor>(behaviour)) {
            anchor = anchor != nullptr ? anchor : worldAnchor;
        }
    }
    const auto partCount = static_cast<uint32_t>(parts.size()) - firstPart;

    ScreenRect rect = uiRect != nullptr ? uiRect->Place(parentRect, scale) : parentRect;
    const Vector2 pivot = uiRect != nullptr ? uiRect->Pivot() : Vector2(0.5f);

    if (anchor != nullptr) {
        // Set before the early return below, so an object hidden this frame is tried again on the
        // next one.
        followsWorld = true;
        const SceneObject* target = anchor->Target();
        Vector2 point(0.0f);
        if (target == nullptr || !projector ||
            !projector(target->GetTransform().Position() + anchor->WorldOffset(), point)) {
            // Takes back the parts added above, since no node will be made to own them.
            parts.resize(firstPart);
            return;  // behind the camera, or nothing to follow: hidden with its children
        }
        const Vector2 size = uiRect != nullptr ? uiRect->Size() * scale : Vector2(0.0f);
        const Vector2 offset =
            uiRect != nullptr ? uiRect->AnchoredPosition() * scale : Vector2(0.0f);
        // The pivot lands on the projected point plus the offset. With point (400, 300), no
        // offset, pivot (0.5, 1) and size (100, 40), the rect starts at (350, 260).
        rect = {point + offset - pivot * size, size};
    }
    if (uiRect != nullptr) {
        uiRect->lastRect = rect;
        uiRect->lastLayout = layoutPass;
    }

    const Transform& transform = object.GetTransform();
    const Vector3 localScale = transform.LocalScale();
    const float turn =
        transform.LocalRotation() == Quat::Identity() ? 0.0f : transform.LocalEulerAngles().z;
    const float pressScale = ownButton != nullptr ? ownButton->CurrentScale() : 1.0f;
    glm::mat3 childVisual = visual;
    // With nothing to apply, the inherited matrix is passed on untouched, so a plain subtree keeps
    // an exact identity, which HitTest checks for.
    if (localScale.x != 1.0f || localScale.y != 1.0f || turn != 0.0f || pressScale != 1.0f) {
        // The inherited matrix stands on the left, so this object's turn and scale act first, in
        // unturned layout pixels, and its parents' act after.
        childVisual = visual * TurnAndScaleAbout(rect.position + pivot * rect.size, turn,
                                                 Vector2(localScale) * pressScale);
    }
    const Color childTint = ownButton != nullptr ? tint * ownButton->CurrentTint() : tint;
    // Children inherit the nearest button at or above them, so a touch on an image inside a button
    // counts for that button.
    const Ref<UiButton> childButton = ownButton != nullptr ? Ref<UiButton>(ownButton) : button;

    Node node;
    node.object = &object;
    node.rect = rect;
    node.visual = childVisual;
    node.tint = childTint;
    node.canvasScale = scale;
    node.raycastTarget = ownButton != nullptr || raycastImage;
    node.button = childButton;
    node.uiRect = uiRect;
    node.firstPart = firstPart;
    node.partCount = partCount;
    // Added before the children, so a child has a higher index than its parent and HitTest tries
    // it first.
    nodes.push_back(node);
    watches.push_back(
        {&object, true, ChildrenSignature(object), localScale, transform.LocalRotation()});

    for (size_t index = 0; index < object.ChildCount(); ++index) {
        SceneObject& child = object.GetChild(index);
        if (child.ActiveInHierarchy()) {
            LayoutObject(child, rect, childVisual, childTint, childButton, scale, false);
        } else {
            // Watched so that showing it later makes the layout stale. Its own children need no
            // watch until then.
            watches.push_back({&child, false});
        }
    }
}

int Ui::HitTest(Vector2 point) const {
    // Walks from the last node to the first. The test comes before the decrement, so an empty list
    // ends at once without wrapping below zero.
    for (size_t index = nodes.size(); index-- > 0;) {
        const Node& node = nodes[index];
        if (!node.raycastTarget || !node.object) {
            continue;
        }
        Vector2 local = point;
        if (node.visual != glm::mat3(1.0f)) {
            // A subtree scaled to nothing (a button popping in) takes no touches.
            if (std::abs(glm::determinant(node.visual)) < 1e-6f) {
                continue;
            }
            // Rects are stored unturned and unscaled, so the point is taken back to that space. At
            // scale 0.5 about (100, 100), a touch at (120, 100) is tested as (140, 100). The third
            // coordinate of 1 lets the matrix's translation take part.
            local = Vector2(glm::inverse(node.visual) * Vector3(point, 1.0f));
        }
        if (node.rect.Contains(local)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace engine
