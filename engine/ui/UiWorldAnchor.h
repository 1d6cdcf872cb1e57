// Pins an interface element to a point of the 3D world (a pay point's fill ring, an order
// bubble): each frame its rect's pivot goes to the screen projection of the target's position
// plus `worldOffset`, moved by the rect's anchoredPosition. Hidden (with its children) while
// the point is behind the camera or the target is gone.
#pragma once

#include "engine/content/Fields.h"
#include "engine/ui/UiElement.h"

namespace engine {

class UiWorldAnchor : public UiElement {
public:
    // Designer fields: target, worldOffset.
    void DeclareFields(FieldVisitor& fields) override;

    SceneObject* Target() const { return target.Get(); }
    void SetTarget(SceneObject* value);
    Vector3 WorldOffset() const { return worldOffset; }
    void SetWorldOffset(Vector3 value);  // world units

    // The current layout found the point in front of the camera and showed the element.
    bool IsOnScreen() const;

    // Hooks: an anchor shown or hidden changes the layout.

private:
    ObjectRef target;
    Vector3 worldOffset{0.0f};  // world units, added to the target's world position
};

}  // namespace engine
