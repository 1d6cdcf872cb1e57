// The bot's walking: following a path's corners to its end without circling it, turning the
// push the way the player walks, and going around what stands between.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/nav/Navigation.h"
#include "game/autoplay/PathSteering.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Drives the steering with a simulated walker and checks where it ends up, how far it walked and
// what it was asked to do. SetPath comes first; then each frame Steer takes the current position
// and gives a direction, or zero on arrival, which Walker turns into a late step. The joystick
// conversion is checked by itself against the player's turn. The last tests take their corners
// from the engine's navigation on small floors, where a scene must be loaded before FindPath.
constexpr float Frame = 1.0f / 60.0f;

// A walker like the player: full speed whenever pushed at all, and its push arrives
// `latencyFrames` late (the joystick feeds the input at the end of a frame).
struct Walker {
    // Callers that do not start at the origin set this before the first push.
    Vector3 position{0.0f};
    float speed = 3.0f;
    std::deque<Vector3> pending;
    float walked = 0.0f;

    // Queues the push and carries out the oldest one. With a latency of 2 the first two calls move
    // nothing and the third carries out the first push; with 0 each push acts at once. Zero pushes
    // must be queued too, since they are what brings the walker to rest.
    void Push(Vector3 direction, int latencyFrames) {
        pending.push_back(direction);
        if (static_cast<int>(pending.size()) <= latencyFrames) {
            return;
        }
        const Vector3 step = pending.front() * speed * Frame;
        pending.pop_front();
        position += step;
        walked += glm::length(step);
    }
};

// Three frames of travel, but at least 0.2: speeds 3 and 4 give 0.2, speed 6 gives 0.3. The pushes
// still queued on arrival carry the walker on, at speed 6 and latency 3 by 3 times 0.1, which
// still ends inside the circle.
float ArriveRadius(float speed) {
    return std::max(0.2f, 3.0f * speed * Frame);
}

TEST(PathSteering, ReachesTheEndAndStaysThereAtEverySpeedAndDelay) {
    struct Case {
        float speed;
        int latency;
    };
    const std::vector<Vector3> path{{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {-1, 0, 5}};
    // About 8.6 in all, under three seconds at the slowest speed, so most of the 20 seconds test
    // that it stays put.
    const float length = 2.0f + 3.0f + std::sqrt(9.0f + 4.0f);
    for (const Case c : {Case{3.0f, 0}, Case{3.0f, 2}, Case{4.0f, 2}, Case{6.0f, 3}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", latency " << c.latency);
        game::PathSteering steering;
        steering.SetPath(path);
        Walker walker;
        walker.speed = c.speed;
        int pushedAfterArriving = 0;
        bool arrived = false;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            const Vector3 push = steering.Steer(walker.position, ArriveRadius(c.speed));
            // The first zero push counts as arrival, and from then on any other push is a failure,
            // even if the walker would come to rest later.
            arrived = arrived || push == Vector3(0.0f);
            pushedAfterArriving += arrived && push != Vector3(0.0f) ? 1 : 0;
            walker.Push(push, c.latency);
        }
        EXPECT_TRUE(arrived);
        EXPECT_EQ(pushedAfterArriving, 0) << "it circles the end instead of standing";
        EXPECT_LE(glm::length(walker.position - path.back()), ArriveRadius(c.speed));
        EXPECT_LT(walker.walked, length + 0.5f) << "no detours, no back and forth";
    }
}

TEST(PathSteering, ACornerSlidPastIsNotWalkedBackTo) {
    game::PathSteering steering;
    // The walker is 1.17 from the corner, so the radius of 0.2 alone would never tick it off.
    // Heading for the end gives a z of about 0.98; going back would make it negative.
    steering.SetPath({{0, 0, 0}, {2, 0, 0}, {2, 0, 4}});
    // A slide along a wall carried the walker beyond the corner, well outside its radius.
    const Vector3 push = steering.Steer(Vector3(2.6f, 0.0f, 1.0f), 0.2f);
    EXPECT_GT(push.z, 0.9f) << "it heads for the end, not back to (2, 0)";
}

TEST(PathSteering, APathOfOnePointIsArrivedWhenStandingOnIt) {
    game::PathSteering steering;
    steering.SetPath({{1, 0, 1}});
    EXPECT_EQ(steering.Steer(Vector3(1.05f, 0.0f, 1.0f), 0.2f), Vector3(0.0f));
    // Arrival is not remembered: the same steering pushes at full length again once the walker
    // stands 2 away.
    EXPECT_GT(glm::length(steering.Steer(Vector3(3.0f, 0.0f, 1.0f), 0.2f)), 0.99f);
}

TEST(PathSteering, JoystickPushWalksThePlayerTheWayAsked) {
    // The player's own turn of the joystick by the camera's 45 degrees.
    auto playerWalk = [](Vector2 axes) {
        // Sine and cosine of 45 degrees are the same number, so one constant serves for both.
        constexpr float D = std::numbers::sqrt2_v<float> / 2.0f;
        return Vector3(axes.x * D + axes.y * D, 0.0f, -axes.x * D + axes.y * D);
    };
    for (const Vector3 wanted : {Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0),
                                 Vector3(0, 0, -1), Vector3(0.6f, 0, -0.8f)}) {
        // The factor 2.5 must not show in the result: only the direction counts, and the axes have
        // length 1. Walking along x, for example, needs axes of about (0.71, 0.71), which the
        // player's turn brings back to (1, 0).
        const Vector2 axes = game::JoystickForWalk(wanted * 2.5f, 45.0f);
        EXPECT_NEAR(glm::length(axes), 1.0f, 1e-5f);
        const Vector3 walked = playerWalk(axes);
        EXPECT_NEAR(walked.x, wanted.x, 1e-5f);
        EXPECT_NEAR(walked.z, wanted.z, 1e-5f);
    }
    // Straight up has no part on the ground, so there is no direction to scale to length 1 and the
    // push is zero.
    EXPECT_EQ(game::JoystickForWalk(Vector3(0.0f, 3.0f, 0.0f), 45.0f), Vector2(0.0f));
}

class PathSteeringOnMeshTest : public testing_support::EngineFixture {};

TEST_F(PathSteeringOnMeshTest, WalksAroundAWallBetweenStartAndGoal) {
    WriteContent("scenes/Wall.json", R"({"objects": [
        {"name": "Floor", "components": [
            {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [16, 0.2, 16]}]},
        {"name": "Wall", "position": [0, 0, 0], "components": [
            {"type": "NavObstacle", "center": [0, 0.5, 0], "size": [6, 1, 1]}]}
    ]})");
    UseContent({"Wall"});
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    const Vector3 start(0.5f, 0.0f, -4.0f);
    const Vector3 goal(-0.5f, 0.0f, 4.0f);
    std::vector<Vector3> corners;
    ASSERT_TRUE(runtime->GetService<engine::Navigation>().FindPath(start, goal, corners));
    // Start, at least one bend and the goal.
    ASSERT_GE(corners.size(), 3u) << "the straight line crosses the wall";

    game::PathSteering steering;
    steering.SetPath(corners);
    Walker walker;
    walker.position = start;
    int framesInWall = 0;
    for (int frame = 0; frame < 60 * 15; ++frame) {
        walker.Push(steering.Steer(walker.position, ArriveRadius(walker.speed)), 2);
        // The wall's own footprint, 6 by 1 around the origin, tested against the walker's centre.
        const bool inWall =
            std::abs(walker.position.x) < 3.0f && std::abs(walker.position.z) < 0.5f;
        framesInWall += inWall ? 1 : 0;
    }
    EXPECT_EQ(framesInWall, 0);
    // The extra 0.05 is one frame's step at speed 3.
    EXPECT_LE(glm::length(walker.position - goal), ArriveRadius(walker.speed) + 0.05f);
}

// The floors end at x = 3 and begin again at x = 9, so nothing connects them. FindPath still
// succeeds, and its last corner tells how far the walk can get.
TEST_F(PathSteeringOnMeshTest, AGoalOffTheMeshIsReplacedByTheNearestReachablePoint) {
    WriteContent("scenes/Islands.json", R"({"objects": [
        {"name": "Near", "components": [
            {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [6, 0.2, 6]}]},
        {"name": "Far", "components": [
            {"type": "NavWalkable", "center": [12, -0.1, 0], "size": [6, 0.2, 6]}]}
    ]})");
    UseContent({"Islands"});
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    std::vector<Vector3> corners;
    ASSERT_TRUE(runtime->GetService<engine::Navigation>().FindPath(Vector3(0, 0, 0),
                                                                   Vector3(12, 0, 0), corners));
    ASSERT_FALSE(corners.empty());
    EXPECT_LT(corners.back().x, 3.0f) << "the walk ends on its own island";
    EXPECT_GT(corners.back().x, 2.0f) << "at the edge nearest the goal";
}

}  // namespace
