// Position, rotation and scale of a scene object, local to its parent, with world-space
// accessors. World space: y up, z forward, x right; positive rotation about y turns clockwise
// seen from above. The world matrix is kept until this object or a parent changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

// A pose that something (a character rig) has worked out but not yet written to the
// transforms it poses: it is written the first time one of them is read or changed, so frames
// nobody looks at cost nothing. The writer clears itself from every transform it poses before
// writing.
class DeferredPose {
public:
    virtual void ApplyDeferredPose() = 0;

protected:
    ~DeferredPose() = default;
};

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
    Vector3 LocalPosition() const {
        ApplyDeferred();
        return localPosition;
    }
    Quaternion LocalRotation() const {
        ApplyDeferred();
        return localRotation;
    }
    Vector3 LocalScale() const {
        ApplyDeferred();
        return localScale;
    }
    Vector3 LocalEulerAngles() const;  // degrees
    void SetLocalPosition(Vector3 position);
    void SetLocalRotation(Quaternion rotation);
    void SetLocalScale(Vector3 scale);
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
    // Changes each time the world matrix changes (this object or a parent moved, turned,
    // scaled or was re-parented); equal numbers mean an equal world matrix. Lets a reader keep
    // what it derived from the pose (a collider's world shape) until then.
    uint64_t WorldVersion() const {
        RefreshWorld();
        return worldVersion;
    }
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector3 TransformDirection(Vector3 localDirection) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 worldDirection) const;

    // Leaves this transform's local pose to `pose`, written before the transform (or anything
    // under it) is next read or changed; nullptr forgets a pose that was left. Everything under
    // this transform reads as moved.
    void DeferPose(DeferredPose* pose);
    bool HasDeferredPose() const { return deferredPose != nullptr; }

private:
    friend class SceneObject;
    void ApplyDeferred() const {
        if (deferredPose != nullptr) [[unlikely]] {
            deferredPose->ApplyDeferredPose();
        }
    }
    // The world pose of this object and of everything under it is out of date.
    void MarkWorldChanged();
    void RefreshWorld() const {
        ApplyDeferred();
        if (worldOutOfDate) {
            ComputeWorld();
        }
    }
    void ComputeWorld() const;

    SceneObject* owner;
    Vector3 localPosition{0.0f};
    Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale{1.0f};

    // World matrix cache. A changed transform is out of date and so is everything under it:
    // marking stops at a transform already out of date, whose children are too.
    mutable Matrix4 localToWorld{1.0f};
    mutable uint64_t worldVersion = 0;
    mutable bool worldOutOfDate = true;
    // World rotation cache, worked out as the walk up the parents gives it: characters ask for
    // the world rotation of still hand targets every frame. Filled only below filled parents,
    // so marking may also stop where it is empty.
    mutable Quaternion worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool rotationCached = false;
    // World position cache, the same way: hand targets and carried items are read many times a
    // frame through deep hierarchies. Filled only below filled parents, like the rotation.
    mutable Vector3 worldPosition{0.0f};
    mutable bool positionCached = false;
    DeferredPose* deferredPose = nullptr;
};

}  // namespace engine
