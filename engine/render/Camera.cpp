// Camera projection and the main-camera lookup.
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraRig.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(Camera);

Camera::Camera() {
    Runtime::Current().GetService<CameraRig>().AddCamera(*this);
}

Camera::~Camera() {
    // Looks the rig up without assuming it exists: at shutdown a camera may be destroyed after the
    // runtime or the rig, and then there is no list left to leave.
    if (CameraRig* rig =
            Runtime::Exists() ? Runtime::Current().FindService<CameraRig>() : nullptr) {
        rig->RemoveCamera(*this);
    }
}

void Camera::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("fieldOfView", fieldOfView);
    fields.Field("nearClip", nearClip);
    fields.Field("farClip", farClip);
    fields.Field("backgroundColor", backgroundColor);
}

Camera* Camera::Main() {
    for (Camera* camera : Runtime::Current().GetService<CameraRig>().Cameras()) {
        const SceneObject& owner = camera->Owner();
        if (!camera->IsDestroyed() && owner.ActiveInHierarchy() && owner.CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

Vector2 Camera::ScreenSize() const {
    return Runtime::Current().GetService<CameraRig>().ScreenSize();
}

float Camera::Aspect() const {
    const Vector2 size = ScreenSize();
    // A zero height would divide by zero, so it counts as square. The default 540 x 960 gives
    // 0.5625.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
    // The camera looks along its +z; GL's view space looks down -z, hence the flip.
    const Transform& transform = GetTransform();
    // Built from position and rotation only, so scale on the object does not distort the view. A
    // point 5 units ahead has z = 5 after the inverse and -5 after the flip.
    const Matrix4 cameraToWorld =
        glm::translate(Matrix4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    return glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

Matrix4 Camera::ProjectionMatrix() const {
    // The limits keep the projection finite whatever the fields hold: nearClip 0 becomes 0.001,
    // and with nearClip 0.3 a farClip of 0.1 becomes 0.303.
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    const float nearPlane = std::max(nearClip, 1e-3f);
    const float farPlane = std::max(farClip, nearPlane * 1.01f);
    return glm::perspective(glm::radians(fov), Aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = ProjectionMatrix() * view;
    const float depth = -view.z;  // in front of the camera along its forward
    const Vector2 size = ScreenSize();
    // A point in the camera's own plane has no projection, so it gets the screen centre instead of
    // a division by zero. Points behind the camera still get an x and y, mirrored, so callers need
    // to check the sign of z.
    if (clip.w == 0.0f) {
        return Vector3(size * 0.5f, depth);
    }
    const Vector2 ndc = Vector2(clip) / clip.w;
    // Maps [-1, 1] to pixels: 0.5 across a 540 wide screen becomes 0.75 * 540 = 405.
    return Vector3((ndc * 0.5f + 0.5f) * size, depth);
}

}  // namespace engine
