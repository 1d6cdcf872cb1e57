// Vector, rotation and scalar maths for the game.
#include "engine/core/Math.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Below this length (world units) a vector's direction is mostly rounding noise.
constexpr float DirectionEpsilon = 1e-6f;

// Wraps to [0, 360). Done in double so that tiny negatives do not come back as 360.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    const float result = static_cast<float>(wrapped);
    // 359.99999999 rounds up to 360 in float, and -0 would print oddly.
    return (result >= 360.0f || result == 0.0f) ? 0.0f : result;
}

template <typename T>
T RoundTiesToEven(T value) {
    T whole;
    const T fraction = std::modf(value, &whole);
    if (std::abs(fraction) != T(0.5)) {
        return std::round(value);
    }
    // A tie: step away from zero only when that lands on an even number.
    const bool wholeIsEven = std::fmod(whole, T(2)) == T(0);
    return wholeIsEven ? whole : whole + std::copysign(T(1), value);
}

}  // namespace

namespace Vec3 {

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    const Vector3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    maxDistance = std::max(maxDistance, 0.0f);
    if (distance <= maxDistance) {
        return target;
    }
    return current + toTarget * (maxDistance / distance);
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Distance(Vector3 a, Vector3 b) {
    return glm::length(b - a);
}

float SqrMagnitude(Vector3 v) {
    return glm::dot(v, v);
}

Vector3 Normalized(Vector3 v) {
    const float length = glm::length(v);
    return length < DirectionEpsilon ? Zero : v / length;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    maxLength = std::max(maxLength, 0.0f);
    const float length = glm::length(v);
    return length > maxLength ? v * (maxLength / length) : v;
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
    const Vector3 unitNormal = Normalized(normal);
    return v - unitNormal * glm::dot(v, unitNormal);
}

}  // namespace Vec3

namespace Quat {

Quaternion Identity() {
    return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) {
    return AngleAxis(yDegrees, Vec3::Up) * AngleAxis(xDegrees, Vec3::Right) *
           AngleAxis(zDegrees, Vec3::Forward);
}

Quaternion Euler(Vector3 degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 EulerAngles(Quaternion rotation) {
    // Double keeps the near-vertical case stable, where y and z come from tiny matrix entries.
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
    // For Ry * Rx * Rz (m[column][row]): m[2][1] = -sin x, m[2][0] = sin y cos x,
    // m[2][2] = cos y cos x, m[0][1] = cos x sin z, m[1][1] = cos x cos z.
    const double cosX = std::hypot(m[2][0], m[2][2]);
    const double x = std::atan2(-m[2][1], cosX);
    double y;
    double z;
    if (cosX > 1e-9) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Straight up or down only y -/+ z matters; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0;
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
            WrapDegrees(glm::degrees(z))};
}

Quaternion AngleAxis(float degrees, Vector3 axis) {
    const Vector3 unitAxis = Vec3::Normalized(axis);
    if (unitAxis == Vec3::Zero) {
        return Identity();
    }
    return glm::angleAxis(glm::radians(degrees), unitAxis);
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 z = Vec3::Normalized(forward);
    if (z == Vec3::Zero) {
        return Identity();
    }
    const Vector3 x = glm::cross(Vec3::Normalized(up), z);
    const float xLength = glm::length(x);
    if (xLength < DirectionEpsilon) {
        // `up` says nothing about roll here, so take the plainest turn onto `forward`.
        return FromToRotation(Vec3::Forward, z);
    }
    const Vector3 right = x / xLength;
    const Vector3 trueUp = glm::cross(z, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, z)));
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float angle = Angle(from, to);
    maxDegrees = std::max(maxDegrees, 0.0f);
    if (angle <= maxDegrees) {
        return to;
    }
    return Slerp(from, to, maxDegrees / angle);
}

Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; pick the one on a's side to go the short way.
    const float side = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return glm::normalize(a * (1.0f - t) + b * (side * t));
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    // Scale the relative turn a^-1 * b; atan2 stays accurate for tiny angles where acos does not.
    Quaternion delta = glm::conjugate(a) * b;
    if (delta.w < 0.0f) {
        delta = -delta;
    }
    const Vector3 axis(delta.x, delta.y, delta.z);
    const float sinHalf = glm::length(axis);
    if (sinHalf <= 0.0f) {
        return glm::normalize(a);
    }
    const float half = std::atan2(sinHalf, delta.w) * t;
    const Quaternion step(std::cos(half), axis * (std::sin(half) / sinHalf));
    return glm::normalize(a * step);
}

float Angle(Quaternion a, Quaternion b) {
    const Quaternion delta = glm::conjugate(a) * b;
    const float sinHalf = glm::length(Vector3(delta.x, delta.y, delta.z));
    return glm::degrees(2.0f * std::atan2(sinHalf, std::abs(delta.w)));
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 f = Vec3::Normalized(from);
    const Vector3 t = Vec3::Normalized(to);
    if (f == Vec3::Zero || t == Vec3::Zero) {
        return Identity();
    }
    // Half-way vector: the rotation is (cos, axis * sin) of half the angle, with no acos.
    const Vector3 halfway = f + t;
    const float halfwayLength = glm::length(halfway);
    if (halfwayLength < 1e-5f) {
        Vector3 axis = Vec3::Normalized(Vec3::ProjectOnPlane(Vec3::Up, f));
        if (axis == Vec3::Zero) {
            axis = Vec3::Normalized(Vec3::ProjectOnPlane(Vec3::Right, f));
        }
        return glm::angleAxis(glm::pi<float>(), axis);
    }
    const Vector3 h = halfway / halfwayLength;
    return glm::normalize(Quaternion(glm::dot(f, h), glm::cross(f, h)));
}

}  // namespace Quat

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

float MoveTowards(float current, float target, float maxDelta) {
    maxDelta = std::max(maxDelta, 0.0f);
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + std::copysign(maxDelta, target - current);
}

float DeltaAngle(float fromDegrees, float toDegrees) {
    float delta = std::fmod(toDegrees - fromDegrees, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    return delta;
}

float LerpAngle(float fromDegrees, float toDegrees, float t) {
    return fromDegrees + DeltaAngle(fromDegrees, toDegrees) * Clamp01(t);
}

int64_t RoundHalfToEven(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = RoundTiesToEven(value);
    constexpr double TwoTo63 = 9223372036854775808.0;
    if (rounded >= TwoTo63) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded < -TwoTo63) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

float RoundHalfToEvenF(float value) {
    const float rounded = RoundTiesToEven(value);
    // -0.4 rounds to -0; a price should never show as "-0".
    return rounded == 0.0f ? 0.0f : rounded;
}

}  // namespace engine
