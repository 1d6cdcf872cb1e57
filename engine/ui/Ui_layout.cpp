// Laying the canvases out, parent first, and finding the top-most target under a point.
#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiWorldAnchor.h"

namespace engine {

namespace {

// Scale and turn (degrees, clockwise on screen) about `pivot`, in window pixels.
glm::mat3 TurnAndScaleAbout(Vector2 pivot, float degrees, Vector2 scale) {
    const float radians = glm::radians(degrees);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Columns: glm is column-major. With y down, this turn is clockwise on screen.
    const glm::mat3 turnScale(c * scale.x, s * scale.x, 0.0f, -s * scale.y, c * scale.y, 0.0f, 0.0f,
                              0.0f, 1.0f);
    const glm::mat3 toPivot(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, pivot.x, pivot.y, 1.0f);
    const glm::mat3 fromPivot(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -pivot.x, -pivot.y, 1.0f);
    return toPivot * turnScale * fromPivot;
}

bool HasRaycastImage(const SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (const auto* image = dynamic_cast<const UiImage*>(component.get());
            image && image->RaycastTarget() && image->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Ui::Layout() {
    ++layoutPass;
    nodes.clear();
    std::vector<Canvas*> canvases = FindObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortOrder() < b->SortOrder();
    });
    const ScreenRect window{
        Vector2(0.0f), Vector2(static_cast<float>(screenWidth), static_cast<float>(screenHeight))};
    for (Canvas* canvas : canvases) {
        if (canvas->IsActiveAndEnabled()) {
            LayoutObject(canvas->Owner(), window, glm::mat3(1.0f), Color(1.0f), nullptr,
                         canvas->Scale(), true);
        }
    }
}

void Ui::LayoutObject(SceneObject& object, const ScreenRect& parentRect, const glm::mat3& visual,
                      Vector4 tint, Ref<UiButton> button, float scale, bool isCanvasRoot) {
    if (!isCanvasRoot && object.GetComponent<Canvas>() != nullptr) {
        return;  // a canvas of its own, laid out in its own sort order
    }
    UiRect* uiRect = isCanvasRoot ? nullptr : object.GetComponent<UiRect>();
    ScreenRect rect = uiRect != nullptr ? uiRect->Place(parentRect, scale) : parentRect;
    const Vector2 pivot = uiRect != nullptr ? uiRect->Pivot() : Vector2(0.5f);

    if (const auto* anchor = object.GetComponent<UiWorldAnchor>();
        anchor != nullptr && anchor->IsActiveAndEnabled()) {
        const SceneObject* target = anchor->Target();
        Vector2 point(0.0f);
        if (target == nullptr || !projector ||
            !projector(target->GetTransform().Position() + anchor->WorldOffset(), point)) {
            return;  // behind the camera, or nothing to follow: hidden with its children
        }
        const Vector2 size = uiRect != nullptr ? uiRect->Size() * scale : Vector2(0.0f);
        const Vector2 offset =
            uiRect != nullptr ? uiRect->AnchoredPosition() * scale : Vector2(0.0f);
        rect = {point + offset - pivot * size, size};
    }
    if (uiRect != nullptr) {
        uiRect->lastRect = rect;
        uiRect->lastLayout = layoutPass;
    }

    UiButton* ownButton = object.GetComponent<UiButton>();
    if (ownButton != nullptr && !ownButton->IsActiveAndEnabled()) {
        ownButton = nullptr;
    }
    const Transform& transform = object.GetTransform();
    const Vector3 localScale = transform.LocalScale();
    const float turn =
        transform.LocalRotation() == Quat::Identity() ? 0.0f : transform.LocalEulerAngles().z;
    const float pressScale = ownButton != nullptr ? ownButton->CurrentScale() : 1.0f;
    glm::mat3 childVisual = visual;
    if (localScale.x != 1.0f || localScale.y != 1.0f || turn != 0.0f || pressScale != 1.0f) {
        childVisual = visual * TurnAndScaleAbout(rect.position + pivot * rect.size, turn,
                                                 Vector2(localScale) * pressScale);
    }
    const Color childTint = ownButton != nullptr ? tint * ownButton->CurrentTint() : tint;
    const Ref<UiButton> childButton = ownButton != nullptr ? Ref<UiButton>(ownButton) : button;

    Node node;
    node.object = &object;
    node.rect = rect;
    node.visual = childVisual;
    node.tint = childTint;
    node.canvasScale = scale;
    node.raycastTarget = ownButton != nullptr || HasRaycastImage(object);
    node.button = childButton;
    nodes.push_back(node);

    for (size_t index = 0; index < object.ChildCount(); ++index) {
        SceneObject& child = object.GetChild(index);
        if (child.ActiveInHierarchy()) {
            LayoutObject(child, rect, childVisual, childTint, childButton, scale, false);
        }
    }
}

int Ui::HitTest(Vector2 point) const {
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
            local = Vector2(glm::inverse(node.visual) * Vector3(point, 1.0f));
        }
        if (node.rect.Contains(local)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace engine
