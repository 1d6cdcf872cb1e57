// Vector, rotation and scalar maths for the game, on top of glm. World frame: y up, z forward,
// x right; a positive angle about y turns clockwise seen from above. Angles are in degrees.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace Vec3 {
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 One{1.0f, 1.0f, 1.0f};

// Moves at most `maxDistance` (world units) towards `target`, landing on it exactly. A negative
// step counts as 0.
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
// `t` is clamped to [0, 1].
Vector3 Lerp(Vector3 a, Vector3 b, float t);
float Distance(Vector3 a, Vector3 b);  // world units
float SqrMagnitude(Vector3 v);
// Unit vector along `v`; a (near) zero vector has no direction and stays zero.
Vector3 Normalized(Vector3 v);
// Shortens `v` to at most `maxLength` (world units); a negative limit counts as 0.
Vector3 ClampMagnitude(Vector3 v, float maxLength);
// Removes the part of `v` along `normal` (need not be unit); a zero normal leaves `v` as is.
Vector3 ProjectOnPlane(Vector3 v, Vector3 normal);
}  // namespace Vec3

namespace Quat {
Quaternion Identity();
// Roll about z first, then pitch about x, then yaw about y (degrees): qy * qx * qz, so the yaw
// is always about world up.
Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
Quaternion Euler(Vector3 degrees);
// Inverse of Euler, each angle in [0, 360) degrees; x comes back within [0, 90] or [270, 360).
// Looking straight up or down, z is 0 and y carries the whole turn.
Vector3 EulerAngles(Quaternion rotation);
// Axis need not be unit; a zero axis gives identity.
Quaternion AngleAxis(float degrees, Vector3 axis);
// Rotation whose z axis points along `forward` and whose y axis leans towards `up`. A zero forward
// gives identity; a forward along `up` gives the smallest turn from world forward.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vec3::Up);
// Turns at most `maxDegrees` the short way, landing on `to` exactly. A negative step counts as 0.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
// Normalised linear blend the short way; cheaper than Slerp, uneven speed. `t` clamped to [0, 1].
Quaternion Nlerp(Quaternion a, Quaternion b, float t);
// Constant angular speed the short way. `t` clamped to [0, 1].
Quaternion Slerp(Quaternion a, Quaternion b, float t);
// Angle between two rotations, in degrees within [0, 180].
float Angle(Quaternion a, Quaternion b);
// Smallest turn taking direction `from` onto `to`. Opposite directions turn 180 degrees about
// world up when they can (a turn-around rather than a flip); a zero vector gives identity.
Quaternion FromToRotation(Vector3 from, Vector3 to);
}  // namespace Quat

float Clamp01(float value);
// Steps at most `maxDelta` towards `target`, landing on it exactly. A negative step counts as 0.
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed turn from `fromDegrees` to `toDegrees`, in [-180, 180] degrees.
float DeltaAngle(float fromDegrees, float toDegrees);
// Blends two angles (degrees) the short way round; `t` clamped to [0, 1]. The result is not
// wrapped: LerpAngle(350, 10, 1) is 370.
float LerpAngle(float fromDegrees, float toDegrees, float t);

// Banker's rounding: ties go to the even neighbour (2.5 -> 2, 3.5 -> 4). Prices rely on it, so it
// does not depend on the FPU rounding mode. Out-of-range values saturate; NaN gives 0.
int64_t RoundHalfToEven(double value);
float RoundHalfToEvenF(float value);

}  // namespace engine
