// Position, rotation and scale of a scene object, local to its parent, with world-space
// accessors. World space: y up, z forward, x right; positive rotation about y turns clockwise
// seen from above.
#pragma once

#include <cstddef>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner(&owner) {}

    SceneObject& Owner() const { return *owner; }

    // Hierarchy
    Transform* Parent() const;
    size_t ChildCount() const;
    Transform& GetChild(size_t index) const;  // [Limits: 0 <= index < ChildCount()]
    // Moves the object under `parent` (nullptr: the top of its scene). With
    // `worldPositionStays` the world pose is kept, otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    // Local pose, relative to the parent
    Vector3 LocalPosition() const { return localPosition; }
    Quaternion LocalRotation() const { return localRotation; }
    Vector3 LocalScale() const { return localScale; }
    Vector3 LocalEulerAngles() const;  // degrees
    void SetLocalPosition(Vector3 position) { localPosition = position; }
    void SetLocalRotation(Quaternion rotation);
    void SetLocalScale(Vector3 scale) { localScale = scale; }
    void SetLocalEulerAngles(Vector3 degrees);

    // World pose
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 EulerAngles() const;  // degrees
    Vector3 LossyScale() const;
    void SetPosition(Vector3 position);
    void SetRotation(Quaternion rotation);
    void SetEulerAngles(Vector3 degrees);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 Forward() const;  // world +z of this object
    Vector3 Right() const;    // world +x
    Vector3 Up() const;       // world +y
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3(0, 1, 0));

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector3 TransformDirection(Vector3 localDirection) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 worldDirection) const;

private:
    SceneObject* owner;
    Vector3 localPosition{0.0f};
    Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale{1.0f};
};

}  // namespace engine
