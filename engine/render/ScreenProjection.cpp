// World points to top-left window pixels through the main camera.
#include "engine/render/ScreenProjection.h"

#include "engine/render/Camera.h"

namespace engine::ScreenProjection {

bool ProjectToScreen(Vector3 world, Vector2& screenPixelsTopLeft) {
    const Camera* camera = Camera::Main();
    if (camera == nullptr) {
        return false;
    }
    const Vector3 point = camera->WorldToScreenPoint(world);
    if (!(point.z > 0.0f)) {
        return false;
    }
    screenPixelsTopLeft = Vector2(point.x, camera->ScreenSize().y - point.y);
    return true;
}

}  // namespace engine::ScreenProjection
