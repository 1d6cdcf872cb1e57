// Base of everything attached to a scene object: behaviours and the engine's own parts
// (renderers, colliders, agents, animators, audio sources, interface elements).
#pragma once

#include "engine/core/Object.h"

namespace engine {

class FieldVisitor;
class SceneObject;
class Transform;

class Component : public Object {
public:
    SceneObject& Owner() const { return *owner; }
    Transform& GetTransform() const;

    // Designer fields: every field a scene or template may set, declared once with the
    // default held by the class. Derived classes call their base first.
    virtual void DeclareFields(FieldVisitor& fields);

protected:
    Component() = default;

private:
    friend class SceneObject;
    SceneObject* owner = nullptr;
};

}  // namespace engine
