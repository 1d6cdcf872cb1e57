// The floating joystick: invisible until a touch starts on no interface target, then its ring
// appears under the thumb; dragging moves the knob, held inside the ring. The knob's offset
// over the radius is fed every frame to Input::SetJoystick (x right, y UP the screen, each in
// [-1, 1], length <= 1); releasing hides it and clears the joystick input.
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace engine {

class FloatingJoystick : public Behaviour {
public:
    // Designer fields: radius, knobRadius, ringColor, knobColor.
    void DeclareFields(FieldVisitor& fields) override;

    float Radius() const { return radius; }
    float KnobRadius() const { return knobRadius; }

    // While a touch holds it
    bool IsHeld() const { return pointer >= 0; }
    Vector2 Axes() const { return axes; }          // x right, y up, length <= 1
    Vector2 Center() const { return center; }      // window pixels
    Vector2 KnobPosition() const { return knob; }  // window pixels
    // Lets go as if the touch ended.
    void Release();

    // Hooks
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    ~FloatingJoystick() override;

private:
    friend class Ui;
    void Begin(int pointerId, Vector2 position, float canvasScale);
    void Drag(Vector2 position);

    float radius = 150.0f;     // reference pixels
    float knobRadius = 60.0f;  // reference pixels
    Color ringColor{1.0f, 1.0f, 1.0f, 0.45f};
    Color knobColor{1.0f, 1.0f, 1.0f, 0.85f};

    int pointer = -1;    // the touch holding it, -1 when idle
    float scale = 1.0f;  // window pixels per reference pixel when the touch began
    Vector2 center{0.0f};
    Vector2 knob{0.0f};
    Vector2 axes{0.0f};
};

}  // namespace engine
