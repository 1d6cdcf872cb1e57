// Rect fields and the placement rule written down in UiRect.h.
#include "engine/ui/UiRect.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(UiRect);

void UiRect::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("anchorMin", anchorMin);
    fields.Field("anchorMax", anchorMax);
    fields.Field("pivot", pivot);
    fields.Field("anchoredPosition", anchoredPosition);
    fields.Field("size", size);
}

UiRect::UiRect() {
    Ui::MarkChanged();
}

UiRect::~UiRect() {
    Ui::MarkChanged();
}

void UiRect::SetAnchors(Vector2 min, Vector2 max) {
    Ui::Change(anchorMin, Vector3(min, 0.0f));
    Ui::Change(anchorMax, Vector3(max, 0.0f));
}

void UiRect::SetPivot(Vector2 value) {
    Ui::Change(pivot, Vector3(value, 0.0f));
}

void UiRect::SetAnchoredPosition(Vector2 value) {
    Ui::Change(anchoredPosition, Vector3(value, 0.0f));
}

void UiRect::SetSize(Vector2 value) {
    Ui::Change(size, Vector3(value, 0.0f));
}

ScreenRect UiRect::Place(const ScreenRect& parent, float scale) const {
    // Anchors are shares of the parent, which is in window pixels already, so `scale` applies to
    // the size and position alone.
    const Vector2 low = parent.position + AnchorMin() * parent.size;
    const Vector2 high = parent.position + AnchorMax() * parent.size;
    // A negative size insets a stretched element, and the floor of 0 stops it turning inside out.
    // In an 800 x 600 parent, anchors (0, 0)-(1, 1) with size (-100, -100) at scale 2 give 600 x
    // 400. A centred pivot lands on (400, 300), so the top-left corner is (100, 100).
    const Vector2 extent = glm::max(high - low + Size() * scale, Vector2(0.0f));
    const Vector2 pivotPoint = low + (high - low) * Pivot() + AnchoredPosition() * scale;
    return {pivotPoint - Pivot() * extent, extent};
}

const ScreenRect& UiRect::LastScreenRect() const {
    // With no Ui there is nothing to lay out, and the stored rectangle is returned as it is.
    if (Ui::Find() != nullptr) {
        Ui::UpdateLayout();
    }
    return lastRect;
}

bool UiRect::WasLaidOut() const {
    if (Ui::Find() == nullptr) {
        return false;
    }
    Ui::UpdateLayout();
    // An element left out of the latest pass keeps an older number; 0 means it was not placed yet.
    return lastLayout != 0 && lastLayout == Ui::LayoutPass();
}

}  // namespace engine
