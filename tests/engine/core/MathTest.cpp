/*
 * Checks the rotation, vector, angle and rounding helpers against worked values, mostly through
 * tables of cases run in a loop. Two helpers at the top decide what counts as equal: Near compares
 * vectors by distance, SameRotation compares quaternions by the angle between them. Exact
 * comparison is kept for results that must land precisely, such as a step that reaches its target.
 * The tests share no state, so they can run in any order.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace engine {
namespace {

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
    // Measures the length of the difference, so the tolerance covers the vector as a whole and not
    // each axis. A NaN makes the comparison false and so counts as a failure.
    if (glm::length(actual - expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near ("
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected,
                                        float toleranceDegrees = 1e-3f) {
    // Comparing components would fail for q and -q, which are the same rotation. The angle between
    // them is zero, so either sign passes.
    const float angle = Quat::Angle(actual, expected);
    if (angle <= toleranceDegrees) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

constexpr Vector3 Down{0.0f, -1.0f, 0.0f};
// Forward is +z in this frame, so back is -z.
constexpr Vector3 Back{0.0f, 0.0f, -1.0f};

// Fixes the handedness and the Euler order that the other rotation tests build on.
TEST(QuatTest, RotationsFollowTheGameFrame) {
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 input;
        Vector3 expected;
    };
    // The two order cases tell the possible orders apart. For Euler(90, 90, 0), x leaves right
    // alone and y then turns it to back; with y first, right would go to back and x would then
    // lift it to up. For Euler(0, 90, 90), z turns up to left and y turns left to forward. A zero
    // axis has no direction and has to give no turn instead of NaN.
    const std::vector<Case> cases = {
        {"+90 about y turns forward to right", Quat::AngleAxis(90, Vec3::Up), Vec3::Forward,
         Vec3::Right},
        {"+90 about x turns forward to down", Quat::AngleAxis(90, Vec3::Right), Vec3::Forward,
         Down},
        {"+90 about z turns right to up", Quat::AngleAxis(90, Vec3::Forward), Vec3::Right,
         Vec3::Up},
        {"Euler y matches AngleAxis y", Quat::Euler(0, 90, 0), Vec3::Forward, Vec3::Right},
        {"Euler x matches AngleAxis x", Quat::Euler(90, 0, 0), Vec3::Forward, Down},
        {"Euler z matches AngleAxis z", Quat::Euler(0, 0, 90), Vec3::Right, Vec3::Up},
        {"Euler applies x before y", Quat::Euler(90, 90, 0), Vec3::Right, Back},
        {"Euler applies z before y", Quat::Euler(0, 90, 90), Vec3::Up, Vec3::Forward},
        {"unnormalised axis", Quat::AngleAxis(90, Vector3(0, 5, 0)), Vec3::Forward, Vec3::Right},
        {"zero axis is no turn", Quat::AngleAxis(90, Vec3::Zero), Vec3::Forward, Vec3::Forward},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.name;
    }
}

// Angles do not survive the round trip unchanged, as many triples describe one rotation. Every
// case must give back the same rotation, and only cases already in the returned form must give
// back the same angles.
TEST(QuatTest, EulerAnglesInvertsEuler) {
    struct Case {
        Vector3 degrees;
        // Set when the input is already the form EulerAngles returns (x within [-90, 90]).
        std::optional<Vector3> expected;
    };
    // Negative angles come back with 360 added: -30 becomes 330. An x past vertical comes back as
    // another triple, so (120, 30, 40) equals (60, 210, 220). At exactly 90 or -90, y and z turn
    // about the same line and only their combination is fixed, so no single triple can be
    // expected.
    const std::vector<Case> cases = {
        {{0, 0, 0}, Vector3(0, 0, 0)},
        {{30, 45, 60}, Vector3(30, 45, 60)},
        {{-30, -45, -60}, Vector3(330, 315, 300)},
        {{10, 200, 350}, Vector3(10, 200, 350)},
        {{0, 360, 720}, Vector3(0, 0, 0)},
        {{0, -0.001f, 0}, Vector3(0, 359.999f, 0)},
        {{89.9f, 10, 20}, Vector3(89.9f, 10, 20)},
        {{-89.5f, 170, -170}, Vector3(270.5f, 170, 190)},
        // Past vertical or exactly vertical: other angles, same rotation.
        {{120, 30, 40}, std::nullopt},
        {{90, 10, 20}, std::nullopt},
        {{-90, 10, 20}, std::nullopt},
        {{180, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const Quaternion rotation = Quat::Euler(c.degrees);
        const Vector3 back = Quat::EulerAngles(rotation);
        for (int axis = 0; axis < 3; ++axis) {
            // Each angle has to lie in [0, 360); a tiny negative angle that rounds up to 360
            // itself would break the upper bound.
            EXPECT_GE(back[axis], 0.0f) << c.degrees[axis];
            EXPECT_LT(back[axis], 360.0f) << c.degrees[axis];
        }
        EXPECT_TRUE(SameRotation(Quat::Euler(back), rotation))
            << c.degrees.x << ", " << c.degrees.y << ", " << c.degrees.z;
        if (c.expected) {
            for (int axis = 0; axis < 3; ++axis) {
                // Uses the wrapped difference, so 359.9999 counts as close to 0.
                EXPECT_NEAR(DeltaAngle((*c.expected)[axis], back[axis]), 0.0f, 1e-3f)
                    << "axis " << axis << " of " << c.degrees.x << ", " << c.degrees.y << ", "
                    << c.degrees.z;
            }
        }
    }
}

// The forward axis must match exactly in direction, while `up` is only a hint that settles the
// roll.
TEST(QuatTest, LookRotationPointsForwardAndKeepsUpUp) {
    struct Case {
        Vector3 forward;
        Vector3 up;
    };
    // Includes inputs that are not unit length, up vectors that are not perpendicular to forward,
    // and a forward just off straight down, where up still decides the roll but only barely.
    const std::vector<Case> cases = {
        {Vec3::Forward, Vec3::Up}, {Vec3::Right, Vec3::Up},     {Back, Vec3::Up},
        {{1, 1, 1}, Vec3::Up},     {{3, -2, 4}, {0, 2, 0}},     {Vec3::Right, Vec3::Forward},
        {{0, 1, 1}, {1, 1, 0}},    {{0.001f, -1, 0}, Vec3::Up},
    };
    for (const Case& c : cases) {
        const Quaternion look = Quat::LookRotation(c.forward, c.up);
        const Vector3 up = glm::normalize(c.up);
        EXPECT_TRUE(Near(look * Vec3::Forward, glm::normalize(c.forward)));
        // No roll: the local right stays level with `up`, and the local up leans towards it.
        EXPECT_NEAR(glm::dot(look * Vec3::Right, up), 0.0f, 1e-5f);
        // Merely positive, not 1: looking along (1, 1, 1) tilts the local up away from the given
        // one.
        EXPECT_GT(glm::dot(look * Vec3::Up, up), 0.0f);
    }

    // Forward along up leaves roll undefined: it takes the plain pitch from world forward.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Down), Quat::Euler(90, 0, 0)));
    // Looking straight up is a pitch of -90, since positive x turns forward down.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Up), Quat::Euler(-90, 0, 0)));
    // A zero vector gives no direction to look in, so the result is no turn.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Zero), Quat::Identity()));
}

// Repeats fixed steps until the target is reached and checks each step's size, the angle left and
// the number of steps.
TEST(QuatTest, RotateTowardsStepsWithoutOvershootAndLands) {
    const Quaternion from = Quat::Euler(10, 20, 30);
    const Quaternion to = Quat::Euler(-40, 200, 5);
    const float step = 7.0f;
    const float total = Quat::Angle(from, to);
    // The last step may be shorter: an angle of 20 in steps of 7 takes three, namely 7, 7 and 6.
    const int expectedSteps = static_cast<int>(std::ceil(total / step));

    Quaternion current = from;
    int steps = 0;
    // The exact comparison works only if the final step returns the target itself and not
    // something close to it. The limit of 100 ends the loop if that never happens; no turn exceeds
    // 180 degrees, so 26 steps of 7 are enough.
    while (current != to && steps < 100) {
        const Quaternion next = Quat::RotateTowards(current, to, step);
        EXPECT_LE(Quat::Angle(current, next), step + 1e-3f);
        // Along the short arc the remaining angle drops by the whole step, never past zero.
        const float remaining = Quat::Angle(next, to);
        // The looser tolerance allows for rounding in two measured angles.
        EXPECT_NEAR(remaining, std::max(Quat::Angle(current, to) - step, 0.0f), 1e-2f);
        current = next;
        ++steps;
    }
    EXPECT_EQ(current, to);
    EXPECT_EQ(steps, expectedSteps);

    // -to is the same rotation; it must not send the turn the long way round.
    EXPECT_TRUE(
        SameRotation(Quat::RotateTowards(from, -to, step), Quat::RotateTowards(from, to, step)));
    // A negative step stays put and does not turn away from the target.
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, -5.0f), from));
}

// From 0 to 350 the short way is 10 degrees backwards, so halfway is 355; the long way would give
// 175.
TEST(QuatTest, InterpolationTakesTheShortWay) {
    const Quaternion start = Quat::Euler(0, 0, 0);
    const Quaternion end = Quat::Euler(0, 350, 0);
    using Blend = Quaternion (*)(Quaternion, Quaternion, float);
    // Both blends share a signature and must agree on these cases, so one loop covers them.
    for (Blend blend : {Blend{&Quat::Nlerp}, Blend{&Quat::Slerp}}) {
        EXPECT_TRUE(SameRotation(blend(start, end, 0.5f), Quat::Euler(0, 355, 0)));
        // Negating the end keeps the rotation but flips the sign that a plain blend would follow
        // the long way round.
        EXPECT_TRUE(SameRotation(blend(start, -end, 0.5f), Quat::Euler(0, 355, 0)));
        // Blend factors outside 0 to 1 are clamped to the ends, with no extrapolation.
        EXPECT_TRUE(SameRotation(blend(start, end, -1.0f), start));
        EXPECT_TRUE(SameRotation(blend(start, end, 2.0f), end));
    }
    // Slerp turns at an even rate, so a quarter of the blend is a quarter of the angle.
    EXPECT_TRUE(SameRotation(Quat::Slerp(Quat::Identity(), Quat::Euler(0, 120, 0), 0.25f),
                             Quat::Euler(0, 30, 0)));
}

TEST(QuatTest, AngleAndFromToRotation) {
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(90, {1, 2, 3})), 90.0f, 1e-4f);
    // The angle is that of the shorter turn, so 270 one way is measured as 90 the other.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(270, Vec3::Up)), 90.0f, 1e-4f);
    // Tiny angles are where an acos-based angle falls apart.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(0.01f, Vec3::Up)), 0.01f, 1e-5f);

    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // Covers the awkward pairs. Exactly opposite directions have no unique axis to turn about, (1,
    // 2, 3) and (2, 4, 6) are parallel and need no turn, and the last pair is so nearly opposite
    // that their cross product almost vanishes.
    const std::vector<Case> cases = {
        {Vec3::Forward, Vec3::Right}, {Vec3::Forward, Back},  {Vec3::Up, Down},
        {{1, 2, 3}, {-2, 0.5f, 1}},   {{1, 2, 3}, {2, 4, 6}}, {{1, 2, 3}, {-1, -2, -3.00001f}},
    };
    for (const Case& c : cases) {
        const Quaternion turn = Quat::FromToRotation(c.from, c.to);
        // Only directions are matched, so both sides are normalised. The wider tolerance leaves
        // room for the nearly opposite pair.
        EXPECT_TRUE(Near(turn * glm::normalize(c.from), glm::normalize(c.to), 1e-4f));
    }
    // Turning around on the ground is a yaw, not a flip onto the back.
    EXPECT_TRUE(Near(Quat::FromToRotation(Vec3::Forward, Back) * Vec3::Up, Vec3::Up));
    EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Zero, Vec3::Up), Quat::Identity()));
}

TEST(Vec3Test, StepsClampsAndProjections) {
    const Vector3 start(1, 2, 3);
    // Ten units from the start along z alone, so the results can be worked out from z: a step of 4
    // gives 7, and a quarter of the way gives 5.5.
    const Vector3 target(1, 2, 13);
    EXPECT_TRUE(Near(Vec3::MoveTowards(start, target, 4), Vector3(1, 2, 7)));
    // A step longer than the distance must return the target exactly, so that callers can compare
    // for arrival.
    EXPECT_EQ(Vec3::MoveTowards(start, target, 10.5f), target);
    EXPECT_EQ(Vec3::MoveTowards(start, target, -4), start);

    EXPECT_TRUE(Near(Vec3::Lerp(start, target, 0.25f), Vector3(1, 2, 5.5f)));
    EXPECT_EQ(Vec3::Lerp(start, target, 3.0f), target);
    EXPECT_EQ(Vec3::Lerp(start, target, -1.0f), start);

    EXPECT_TRUE(Near(Vec3::Normalized({0, 3, 4}), {0, 0.6f, 0.8f}));
    // Dividing by a zero length would give NaN; zero is returned instead.
    EXPECT_EQ(Vec3::Normalized(Vec3::Zero), Vec3::Zero);

    // The vector has length 5, so a limit of 2.5 halves each component. Below the limit it is
    // returned unchanged.
    EXPECT_TRUE(Near(Vec3::ClampMagnitude({0, 3, 4}, 2.5f), {0, 1.5f, 2}));
    EXPECT_EQ(Vec3::ClampMagnitude({0, 3, 4}, 9), Vector3(0, 3, 4));

    // The normal has length 3, so the projection has to allow for its length; only the y part
    // goes.
    EXPECT_TRUE(Near(Vec3::ProjectOnPlane({2, 5, -1}, {0, 3, 0}), {2, 0, -1}));
    // A zero normal defines no plane, and the vector comes back as it was.
    EXPECT_EQ(Vec3::ProjectOnPlane({2, 5, -1}, Vec3::Zero), Vector3(2, 5, -1));
}

TEST(MathTest, AngleHelpersWrapTheShortWay) {
    struct Case {
        float from;
        float to;
        float delta;
    };
    // Whole turns are dropped first: from 1000 to -1000 is -2000, and adding six turns (2160)
    // leaves 160. A half turn could go either way and is expected as +180, for 540 as well.
    const std::vector<Case> cases = {
        {10, 350, -20}, {350, 10, 20},  {0, 180, 180}, {0, 540, 180},
        {-720, 30, 30}, {0, -190, 170}, {90, 90, 0},   {1000, -1000, 160},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DeltaAngle(c.from, c.to), c.delta, 1e-3f) << c.from << " -> " << c.to;
    }
    // The result is not wrapped: 350 plus half of the short difference of 20 gives 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    // The factor is clamped to 1, so this ends at 350 + 20.
    EXPECT_NEAR(LerpAngle(350, 10, 7.0f), 370.0f, 1e-4f);

    EXPECT_EQ(MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(MoveTowards(0, -10, 3), -3.0f);
    EXPECT_EQ(MoveTowards(0, 2, 3), 2.0f);
    // As with vectors, a negative step does not move away from the target.
    EXPECT_EQ(MoveTowards(0, 10, -1), 0.0f);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
}

// Ties go to the even neighbour, so 82.5 becomes 82 but 83.5 becomes 84. Values that are not ties
// go to the nearest integer.
TEST(MathTest, RoundHalfToEvenSendsTiesToTheEvenNeighbour) {
    struct Case {
        double value;
        int64_t rounded;
    };
    // Past the int64_t range the result saturates at the limit and NaN gives 0, where a plain cast
    // would be undefined behaviour.
    const std::vector<Case> cases = {
        {82.5, 82},
        {83.5, 84},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-7.2, -7},
        {0.49999999999999994, 0},                // floor(x + 0.5) gets this wrong
        {4503599627370497.0, 4503599627370497},  // so does it for big odd integers
        {1e15 + 0.5, 1000000000000000},
        {1e30, std::numeric_limits<int64_t>::max()},
        {-1e30, std::numeric_limits<int64_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfToEven(c.value), c.rounded) << c.value;
    }

    struct FloatCase {
        float value;
        float rounded;
    };
    // 8388609 is 2^23 + 1, where floats no longer have a fraction, so adding a half could only
    // spoil it.
    const std::vector<FloatCase> floatCases = {
        {82.5f, 82}, {2.5f, 2},        {3.5f, 4},
        {-2.5f, -2}, {1.5f, 2},        {0.5f, 0},
        {-0.5f, 0},  {0.49999997f, 0}, {8388609.0f, 8388609.0f},
        {-7.6f, -8},
    };
    for (const FloatCase& c : floatCases) {
        const float rounded = RoundHalfToEvenF(c.value);
        EXPECT_EQ(rounded, c.rounded) << c.value;
        // -0.0f equals 0.0f, so the comparison above cannot see the sign. An input such as -0.5
        // must come out as positive zero.
        EXPECT_FALSE(std::signbit(rounded) && rounded == 0.0f) << c.value << " gave -0";
    }
}

}  // namespace
}  // namespace engine
