/*
 * Turns linear progress into eased progress. Evaluate settles both ends itself and then picks a
 * curve for the values strictly between them. Most families are written once as an "in" curve, and
 * the Out and InOut templates derive the other two forms by mirroring it. Bounce is the exception:
 * its "out" form is the written one and the "in" form is mirrored from it. The functions keep no
 * state.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float BackOvershoot = 1.70158f;

// Each later arc shifts t to its own centre and adds the height that lifts its ends to 1. For t =
// 0.5 the second arc applies: t becomes about -0.045, and 7.5625 * t * t + 0.75 gives about 0.766.
float OutBounce(float t) {
    // Four parabolic arcs of falling height; the first reaches 1 at t = 1 / 2.75.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// An "in" curve mirrored into its out and in-out forms.
template <float (*In)(float)>
float Out(float t) {
    return 1.0f - In(1.0f - t);
}
template <float (*In)(float)>
float InOut(float t) {
    // Each half runs the "in" curve at double speed and half height, and both give 0.5 at the
    // middle. With InCubic, t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
    return t < 0.5f ? In(2.0f * t) * 0.5f : 1.0f - In(2.0f - 2.0f * t) * 0.5f;
}

float InSine(float t) {
    return 1.0f - std::cos(t * Pi * 0.5f);
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
float InQuart(float t) {
    return t * t * t * t;
}
float InQuint(float t) {
    return t * t * t * t * t;
}
float InExpo(float t) {
    // The power alone would leave 2^-10, about 0.001, at t = 0.
    return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
}
float InCirc(float t) {
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
float InBack(float t) {
    // Dips below zero until t is about 0.63; t = 0.5 gives about -0.088.
    return t * t * ((BackOvershoot + 1.0f) * t - BackOvershoot);
}
float InElastic(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.075f) * (2.0f * Pi) / 0.3f);
}
float InBounce(float t) {
    return 1.0f - OutBounce(1.0f - t);
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return Out<InSine>(t);
        case Ease::InOutSine:
            return InOut<InSine>(t);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            // Equals 1 - (1 - t)^2, the mirrored InQuad multiplied out.
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return InOut<InQuad>(t);
        case Ease::InCubic:
            return InCubic(t);
        case Ease::OutCubic:
            return Out<InCubic>(t);
        case Ease::InOutCubic:
            return InOut<InCubic>(t);
        case Ease::InQuart:
            return InQuart(t);
        case Ease::OutQuart:
            return Out<InQuart>(t);
        case Ease::InOutQuart:
            return InOut<InQuart>(t);
        case Ease::InQuint:
            return InQuint(t);
        case Ease::OutQuint:
            return Out<InQuint>(t);
        case Ease::InOutQuint:
            return InOut<InQuint>(t);
        case Ease::InExpo:
            return InExpo(t);
        case Ease::OutExpo:
            return Out<InExpo>(t);
        case Ease::InOutExpo:
            return InOut<InExpo>(t);
        case Ease::InCirc:
            return InCirc(t);
        case Ease::OutCirc:
            return Out<InCirc>(t);
        case Ease::InOutCirc:
            return InOut<InCirc>(t);
        case Ease::InBack:
            return InBack(t);
        case Ease::OutBack:
            return Out<InBack>(t);
        case Ease::InOutBack:
            return InOut<InBack>(t);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return Out<InElastic>(t);
        case Ease::InOutElastic:
            return InOut<InElastic>(t);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut<InBounce>(t);
    }
    // Reached only by a value outside the enum, which then eases linearly.
    return t;
}

}  // namespace engine
