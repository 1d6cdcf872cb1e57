// Transform maths; world values are derived by walking up the parents (hierarchies are
// shallow), except the world matrix, which is cached until the pose changes.
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

// The hierarchy lives in the owning SceneObject; this class keeps no links of its own, so parent
// and child lookups always follow the object tree.
Transform* Transform::Parent() const {
    SceneObject* parent = owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const {
    return owner->ChildCount();
}

Transform& Transform::GetChild(size_t index) const {
    return owner->GetChild(index).GetTransform();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner->SetParent(parent ? &parent->Owner() : nullptr, worldPositionStays);
}

// Climbs from this transform to the top comparing addresses, so the cost is the depth of this
// object, however many children the ancestor has.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at != nullptr; at = at->Parent()) {
        if (at == &ancestor) {
            return true;
        }
    }
    return false;
}

Vector3 Transform::LocalEulerAngles() const {
    ApplyDeferred();
    return Quat::EulerAngles(localRotation);
}

// Setting the value it already has changes nothing under it either: poses set every frame to
// where they are keep their caches.
void Transform::SetLocalPosition(Vector3 position) {
    // A pending pose is written before the comparison; written later, it could overwrite the value
    // set here.
    ApplyDeferred();
    const bool changed = position != localPosition;
    localPosition = position;
    if (changed) {
        MarkWorldChanged();
    }
}

void Transform::SetLocalRotation(Quaternion rotation) {
    ApplyDeferred();
    // Normalized before the comparison, so a scaled copy of the current rotation is not by its
    // length alone taken for a change. A quaternion and its negation still compare as different,
    // although they turn alike.
    const Quaternion normalized = glm::normalize(rotation);
    const bool changed = normalized != localRotation;
    localRotation = normalized;
    if (changed) {
        MarkWorldChanged();
    }
}

void Transform::SetLocalScale(Vector3 scale) {
    ApplyDeferred();
    const bool changed = scale != localScale;
    localScale = scale;
    if (changed) {
        MarkWorldChanged();
    }
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    ApplyDeferred();
    const Quaternion rotation = Quat::Euler(degrees);
    const bool changed = rotation != localRotation;
    localRotation = rotation;
    if (changed) {
        MarkWorldChanged();
    }
}

// Keeps only the pointer, without taking ownership. Forgetting a pose with nullptr marks nothing,
// because the local values stay as they are.
void Transform::DeferPose(DeferredPose* pose) {
    deferredPose = pose;
    if (pose != nullptr) {
        MarkWorldChanged();
    }
}

void Transform::MarkWorldChanged() {
    // All three must be empty before the walk may stop. After a move, reading only Position()
    // fills positions up the chain while the matrix stays out of date; stopping on the matrix flag
    // alone would leave children with old positions.
    if (worldOutOfDate && !rotationCached && !positionCached) {
        return;
    }
    worldOutOfDate = true;
    rotationCached = false;
    positionCached = false;
    for (size_t index = 0; index < owner->ChildCount(); ++index) {
        owner->GetChild(index).GetTransform().MarkWorldChanged();
    }
}

void Transform::ComputeWorld() const {
    // Applied right to left: scale, then rotation, then translation, the same order as
    // TransformPoint.
    const Matrix4 local = glm::translate(Matrix4(1.0f), localPosition) *
                          glm::mat4_cast(localRotation) * glm::scale(Matrix4(1.0f), localScale);
    const Transform* parent = Parent();
    if (parent != nullptr) {
        // Brings every parent up to date first, which also keeps the rule that nothing under an
        // out-of-date transform is current.
        parent->RefreshWorld();
        localToWorld = parent->localToWorld * local;
    } else {
        localToWorld = local;
    }
    // One counter for every transform: a number is never handed out twice in a run.
    static uint64_t lastVersion = 0;
    // The first number given is 1, so 0 means a matrix never computed. Several changes between two
    // reads use up one number.
    worldVersion = ++lastVersion;
    worldOutOfDate = false;
}

Vector3 Transform::Position() const {
    ApplyDeferred();
    if (!positionCached) {
        const Transform* parent = Parent();
        if (parent != nullptr) {
            // Fills the parent's cache first, so marking it reaches this one. The point itself
            // still goes through every parent's local pose, as it always has.
            parent->Position();
            worldPosition = parent->TransformPoint(localPosition);
        } else {
            worldPosition = localPosition;
        }
        positionCached = true;
    }
    return worldPosition;
}

Quaternion Transform::Rotation() const {
    ApplyDeferred();
    if (!rotationCached) {
        const Transform* parent = Parent();
        // Calling the parent's Rotation() fills its cache before this one, as MarkWorldChanged
        // relies on. Normalizing at each level keeps rounding errors from growing with depth.
        worldRotation = parent ? glm::normalize(parent->Rotation() * localRotation) : localRotation;
        rotationCached = true;
    }
    return worldRotation;
}

Vector3 Transform::EulerAngles() const {
    return Quat::EulerAngles(Rotation());
}

// Multiplies scales axis by axis up the parents and ignores rotations: (2, 1, 1) over (1, 3, 1)
// gives (2, 3, 1). Not cached, so each call walks to the top.
Vector3 Transform::LossyScale() const {
    ApplyDeferred();
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * localScale : localScale;
}

void Transform::SetPosition(Vector3 position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    const Transform* parent = Parent();
    // World rotation is parent times local, so the parent's inverse goes on the left to solve for
    // local.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

void Transform::SetEulerAngles(Vector3 degrees) {
    SetRotation(Quat::Euler(degrees));
}

// The order is free, since the local position depends on the parents' pose and not on this
// rotation. When both change, the second marking stops at once.
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::Forward() const {
    return Rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::Right() const {
    return Rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::Up() const {
    return Rotation() * Vector3(0, 1, 0);
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 direction = worldTarget - Position();
    // Compares the squared length, so a target within about 0.000001 units, which gives no usable
    // direction, leaves the rotation alone.
    if (glm::dot(direction, direction) > 1e-12f) {
        SetRotation(Quat::LookRotation(direction, worldUp));
    }
}

Matrix4 Transform::LocalToWorldMatrix() const {
    RefreshWorld();
    return localToWorld;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    // Inverted anew on each call; only the forward matrix is cached.
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
    ApplyDeferred();
    // With position 1, scale 2 and no rotation along one axis, local point 3 becomes 1 + 2 * 3 = 7
    // in the parent's space.
    Vector3 point = localPosition + localRotation * (localScale * localPoint);
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(point) : point;
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    ApplyDeferred();
    const Transform* parent = Parent();
    // Undoes the outermost parent first, then each level down to this one, reversing
    // TransformPoint: (7 - 1) / 2 gives back 3.
    Vector3 inParent = parent ? parent->InverseTransformPoint(worldPoint) : worldPoint;
    Vector3 unrotated = glm::inverse(localRotation) * (inParent - localPosition);
    // An axis scaled to 0 has lost its coordinate, so it reads 0 instead of infinity or NaN.
    // SetPosition under such a parent therefore stores 0 on that axis.
    auto safeDivide = [](float value, float by) { return by != 0.0f ? value / by : 0.0f; };
    return Vector3(safeDivide(unrotated.x, localScale.x), safeDivide(unrotated.y, localScale.y),
                   safeDivide(unrotated.z, localScale.z));
}

Vector3 Transform::TransformDirection(Vector3 localDirection) const {
    return Rotation() * localDirection;
}

Vector3 Transform::InverseTransformDirection(Vector3 worldDirection) const {
    return glm::inverse(Rotation()) * worldDirection;
}

}  // namespace engine
