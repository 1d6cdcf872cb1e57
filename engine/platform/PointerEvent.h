// A mouse or touch report from the window, in window pixels with a top-left origin. The mouse
// is pointer 0; fingers are 1 and up.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    int pointerId;
    Vector2 position;  // window pixels, top-left origin
};

}  // namespace engine
