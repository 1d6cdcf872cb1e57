// Easing curves for tweens: progress t in [0, 1] to eased progress (which may overshoot for
// Back and Elastic). OutQuad is the default of every tween.
#pragma once

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress; Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1 for every curve.
float Evaluate(Ease ease, float t);

}  // namespace engine
