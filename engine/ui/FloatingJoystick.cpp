// The joystick's drag, clamp and feed into Input.
#include "engine/ui/FloatingJoystick.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(FloatingJoystick);

void FloatingJoystick::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("radius", radius);
    fields.Field("knobRadius", knobRadius);
    fields.Field("ringColor", ringColor);
    fields.Field("knobColor", knobColor);
}

void FloatingJoystick::Begin(int pointerId, Vector2 position, float canvasScale) {
    pointer = pointerId;
    scale = canvasScale;
    center = position;
    knob = position;
    axes = Vector2(0.0f);
    Input::SetJoystick(axes);
    Ui::MarkChanged();  // the ring appears
}

void FloatingJoystick::Drag(Vector2 position) {
    const float reach = radius * scale;
    if (!(reach > 0.0f)) {
        return;  // a zero radius from content: no direction can be read
    }
    Vector2 offset = position - center;
    const float length = glm::length(offset);
    if (length > reach) {
        offset *= reach / length;
    }
    knob = center + offset;
    // The window's y runs down; the joystick's up is the screen's top.
    axes = Vector2(offset.x / reach, -offset.y / reach);
    Input::SetJoystick(axes);
    Ui::MarkChanged();  // the knob moved
}

void FloatingJoystick::Release() {
    if (pointer < 0) {
        return;
    }
    pointer = -1;
    axes = Vector2(0.0f);
    Input::ClearJoystick();
    Ui::MarkChanged();  // the ring goes
}

void FloatingJoystick::OnEnable() {
    Ui::MarkChanged();
}

void FloatingJoystick::OnDisable() {
    Release();
    Ui::MarkChanged();
}

FloatingJoystick::~FloatingJoystick() {
    Ui::MarkChanged();
}

void FloatingJoystick::OnApplicationPause(bool paused) {
    if (paused) {
        Release();
    }
}

}  // namespace engine
