// Canvas fields and its scale to the window.
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"

namespace engine {

// Reads a canvas's settings from content, changes them at run time through Ui::Change, and turns
// the reference size into a window scale. Enabling puts the canvas on the interface's list and
// disabling takes it off. Content fills the fields without passing the setter's check, so Scale
// guards its own divisors.
STACKSERVE_REGISTER_COMPONENT(Canvas);

void Canvas::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("referenceWidth", referenceWidth);
    fields.Field("referenceHeight", referenceHeight);
    fields.Field("sortOrder", sortOrder);
    fields.Field("ignoreBottomInset", ignoreBottomInset);
}

void Canvas::SetReferenceSize(float width, float height) {
    // The negated tests also turn away NaN, and both run before either write, so a bad height
    // leaves the width alone.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        Log::Warning("Canvas on '" + Owner().Path() +
                     "': the reference size must be positive; keeping the old one.");
        return;
    }
    Ui::Change(referenceWidth, width);
    Ui::Change(referenceHeight, height);
}

void Canvas::SetSortOrder(int value) {
    Ui::Change(sortOrder, static_cast<int32_t>(value));
}

void Canvas::SetIgnoresBottomInset(bool value) {
    Ui::Change(ignoreBottomInset, value);
}

float Canvas::Scale() const {
    const Vector2 screen = Ui::ScreenSize();
    // A bad reference size from content must not turn every rect into NaN.
    const float width = referenceWidth > 0.0f ? referenceWidth : 1080.0f;
    const float height = referenceHeight > 0.0f ? referenceHeight : 1920.0f;
    // A 1080 x 2400 window over a 1080 x 1920 reference gives min(1, 1.25) = 1.
    return std::min(screen.x / width, screen.y / height);
}

void Canvas::OnEnable() {
    Ui::Instance().AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (Ui* ui = Ui::Find()) {
        ui->RemoveCanvas(*this);
    }
}

Canvas::~Canvas() {
    Ui::MarkChanged();
}

}  // namespace engine
