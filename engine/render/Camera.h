// A perspective camera. The scene's main camera is the active object tagged "MainCamera" that
// carries one; the renderer draws from it and the interface projects world points through it.
// Screen points are in window pixels (the space of pointer events and the interface).
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera final : public Component {
public:
    float fieldOfView = 40.0f;                         // vertical, degrees [1, 179]
    float nearClip = 0.3f;                             // world units, > 0
    float farClip = 200.0f;                            // world units, > nearClip
    Color backgroundColor = DefaultBackgroundColor();  // sRGB; shows where nothing is drawn

    Camera();
    ~Camera() override;
    void DeclareFields(FieldVisitor& fields) override;

    static Color DefaultBackgroundColor() { return Color(0.74f, 0.87f, 0.95f, 1.0f); }

    // The first camera, in creation order, on an active object tagged "MainCamera"; nullptr
    // when there is none.
    static Camera* Main();

    // Window pixels: x from the left, y from the BOTTOM; z is the distance in front of the
    // camera along its view direction (world units), negative behind it.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The screen the camera draws to, in window pixels: the renderer's window, or 540 x 960
    // when nothing is drawn (headless runs).
    Vector2 ScreenSize() const;
    float Aspect() const;  // width / height

    // World to view (x right, y up, looking down -z as GL expects) and view to clip.
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;
};

}  // namespace engine
