// World points to window pixels through the main camera, for interface elements anchored in
// the world (the pay-point fill, order bubbles).
#pragma once

#include "engine/core/Math.h"

namespace engine::ScreenProjection {

// Window pixels with a top-left origin. False (and `screenPixelsTopLeft` untouched) when the
// point is behind the camera or there is no main camera.
bool ProjectToScreen(Vector3 world, Vector2& screenPixelsTopLeft);

}  // namespace engine::ScreenProjection

namespace engine {
using ScreenProjection::ProjectToScreen;  // engine::ProjectToScreen reads as well
}  // namespace engine
