// The character mover: sliding along walls, no tunnelling, corners, landing and grounded,
// slopes, and which colliders block it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

constexpr float Radius = 0.3f;  // the mover's default radius
constexpr float Gravity = 9.81f;

// Test objects are placed by their feet. The checks read the object's position as the bottom of
// the body, so a mover resting on a floor at y = 0 has a position near y = 0.
class CharacterMoverTest : public physics_test::PhysicsFixture {
protected:
    // Each call makes a new object named "Player" and sets its position before the mover is added.
    // The switched-off test looks for that name in the log.
    CharacterMover& AddMover(Vector3 feet) {
        return Place("Player", feet).AddComponent<CharacterMover>();
    }
    // A floor whose top is at y = 0.
    void AddFloor() { AddBox("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    Vector3 Feet(const CharacterMover& mover) { return mover.GetTransform().Position(); }
};

TEST_F(CharacterMoverTest, SlidesAlongAWallMetAtFortyFiveDegrees) {
    // The wall's face is at x = 1; walking diagonally keeps the whole motion along it.
    AddBox("Wall", {1.1f, 1, 0}, {0.2f, 4, 40});
    for (bool oneCall : {false, true}) {
        SCOPED_TRACE(oneCall ? "one long move" : "a move per frame");
        CharacterMover& mover = AddMover({0, 0, 0});
        CollisionFlags flags = CollisionFlags::None;
        if (oneCall) {
            flags = mover.Move({3, 0, 3});
        } else {
            for (int frame = 0; frame < 30; ++frame) {
                // Thirty steps of 0.1 add up to the same (3, 0, 3) as the single long move, so
                // both rounds share one set of expectations.
                flags = mover.Move({0.1f, 0, 0.1f});
            }
        }
        EXPECT_NEAR(Feet(mover).x, 1.0f - Radius, 1e-3f);
        EXPECT_NEAR(Feet(mover).z, 3.0f, 1e-3f);
        EXPECT_NEAR(Feet(mover).y, 0.0f, 1e-4f);
        EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
        EXPECT_FALSE(mover.IsGrounded());
        // Movers block each other, and this one stands at (0.7, 0, 3), just where the next round's
        // mover has to end. It must be gone before then.
        Destroy(mover.Owner());
        StepFrames(1);
    }
}

TEST_F(CharacterMoverTest, NeverPassesThroughAThinWallWhateverTheStep) {
    // 5 cm thick, face at x = 1.975.
    AddBox("Wall", {2, 1, 0}, {0.05f, 4, 40});
    // The motions cover one step far longer than the wall is thick, an extreme one, a slanted one,
    // and one that reaches the wall only on the third move (0.6, 1.2, then 1.8 cut to 1.675).
    const std::vector<Vector3> motions = {{10, 0, 0}, {500, 0, 0}, {10, 0, 2}, {0.6f, 0, 0}};
    for (Vector3 motion : motions) {
        SCOPED_TRACE(motion.x);
        CharacterMover& mover = AddMover({0, 0, 0});
        // Repeating the move from a position already against the wall shows that pushing on does
        // not creep into it.
        for (int frame = 0; frame < 5; ++frame) {
            mover.Move(motion);
        }
        EXPECT_NEAR(Feet(mover).x, 1.975f - Radius, 1e-3f);
        Destroy(mover.Owner());
        StepFrames(1);
    }
}

TEST_F(CharacterMoverTest, SettlesIntoACornerAndWalksOutAlongAWall) {
    AddBox("WallX", {1.5f, 1, 0}, {1, 4, 10});  // face at x = 1
    AddBox("WallZ", {0, 1, 1.5f}, {10, 4, 1});  // face at z = 1
    CharacterMover& mover = AddMover({0, 0, 0});
    // Either wall alone would let the mover slide along the other axis. Together they must stop
    // both, at 0.7 each.
    mover.Move({5, 0, 5});
    EXPECT_NEAR(Feet(mover).x, 1.0f - Radius, 1e-3f);
    EXPECT_NEAR(Feet(mover).z, 1.0f - Radius, 1e-3f);
    // Still pressed into one wall, the corner does not hold it back along the other.
    mover.Move({0.5f, 0, -2});
    EXPECT_NEAR(Feet(mover).x, 1.0f - Radius, 1e-3f);
    EXPECT_NEAR(Feet(mover).z, -1.3f, 1e-3f);
}

// Gravity is the caller's work here: the loop builds up a falling speed and hands Move a
// displacement for each sixtieth of a second.
TEST_F(CharacterMoverTest, FallsOntoAFloorReportsGroundedAndRestsThere) {
    AddFloor();
    CharacterMover& mover = AddMover({0, 2, 0});
    float verticalSpeed = 0.0f;
    int groundedFrames = 0;
    int airborneFrames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        verticalSpeed -= Gravity / 60.0f;
        // Speed times 1/60 s gives the frame's displacement. Along x, 0.5 units per second over
        // 120 frames makes the 1.0 expected below.
        mover.Move(Vector3(0.5f, verticalSpeed, 0) / 60.0f);
        if (mover.IsGrounded()) {
            ++groundedFrames;
            // Without this reset the speed would keep growing while standing. From here each frame
            // starts from zero and presses down by only 9.81 / 3600, about 0.003 units.
            verticalSpeed = 0.0f;
        } else {
            // Once down, it stays down: grounded frames all come after the fall.
            EXPECT_EQ(groundedFrames, 0) << "frame " << frame;
            ++airborneFrames;
        }
    }
    // About 0.64 s to fall 2 units.
    EXPECT_GT(airborneFrames, 30);
    // The fall takes about 39 of the 120 frames, which leaves some 80 on the floor. Both bounds
    // are loose so that a frame more or less does not matter.
    EXPECT_GT(groundedFrames, 50);
    EXPECT_NEAR(Feet(mover).y, 0.0f, 1e-3f);
    EXPECT_NEAR(Feet(mover).x, 1.0f, 1e-3f);  // walking on the floor is not slowed

    // Level walking keeps it grounded; lifting off does not.
    mover.Move({0.1f, 0, 0});
    // This move has no downward part, so being grounded cannot depend on the caller pushing into
    // the floor. The flags must be exactly Below, as the floor must not count as a side.
    EXPECT_TRUE(mover.IsGrounded());
    EXPECT_EQ(mover.LastFlags(), CollisionFlags::Below);
    mover.Move({0, 0.5f, 0});
    EXPECT_FALSE(mover.IsGrounded());
}

TEST_F(CharacterMoverTest, IsNotGroundedInTheAirOrAgainstAWall) {
    AddBox("Wall", {1.1f, 1, 0}, {0.2f, 20, 40});
    CharacterMover& mover = AddMover({0, 5, 0});
    for (int frame = 0; frame < 20; ++frame) {
        // The first three moves are in open air and the fourth reaches x = 0.7, so the check
        // inside the loop covers both falling freely and sliding down the wall.
        mover.Move({0.2f, -0.1f, 0});
        EXPECT_FALSE(mover.IsGrounded());
    }
    EXPECT_TRUE(HasFlag(mover.LastFlags(), CollisionFlags::Sides));
    // Twenty steps of -0.1 from y = 5 give 3: rubbing against the wall does not slow the fall.
    EXPECT_NEAR(Feet(mover).y, 3.0f, 1e-3f);
}

TEST_F(CharacterMoverTest, LandsOnAnObjectTopAndBumpsItsHeadOnACeiling) {
    AddBox("Counter", {0, 0.5f, 0}, {2, 1, 2});
    AddBox("Ceiling", {5, 3.5f, 0}, {2, 1, 2});  // underside at y = 3
    CharacterMover& onTop = AddMover({0, 1.5f, 0});
    // Unhindered, the feet would end at 0.5, inside the counter. They stop on its top at y = 1.
    onTop.Move({0, -1, 0});
    EXPECT_TRUE(onTop.IsGrounded());
    EXPECT_NEAR(Feet(onTop).y, 1.0f, 1e-3f);
    CharacterMover& under = AddMover({5, 0, 0});
    // The body is 1.8 tall, so the feet can rise only to 3 - 1.8 = 1.2 of the 2 asked for. The
    // equality also rules out a Sides or Below flag.
    EXPECT_EQ(under.Move({0, 2, 0}), CollisionFlags::Above);
    EXPECT_NEAR(Feet(under).y, 3.0f - 1.8f, 1e-3f);
}

TEST_F(CharacterMoverTest, ClimbsGentleSlopesButNotOnesSteeperThanTheLimit) {
    struct SlopeCase {
        float degrees;
        bool climbs;
    };
    // The mover keeps its default slope limit, which the two cases expect to lie between 30 and 60
    // degrees.
    for (SlopeCase test : {SlopeCase{30, true}, SlopeCase{60, false}}) {
        SCOPED_TRACE(test.degrees);
        BoxCollider& ramp = AddBox("Ramp", {0, 0, 0}, {20, 1, 6});
        ramp.GetTransform().SetEulerAngles({0, 0, test.degrees});
        // Uphill, level, whichever way the rotation turned it.
        const Vector3 along = ramp.GetTransform().Right();
        // The ramp's own x axis is flattened to a level unit vector and flipped if it points
        // downhill. The moves are therefore purely horizontal, and any height gained comes from
        // the mover.
        const Vector3 uphill =
            Vec3::Normalized(Vector3(along.x, 0, along.z)) * (along.y > 0.0f ? 1.0f : -1.0f);
        // Feet just clear of the top face at the ramp's middle.
        const float slope = glm::radians(test.degrees);
        // The top face is 0.5 from the centre along its normal, which is 0.5 / cos measured
        // straight up: about 0.577 at 30 degrees and 1.0 at 60.
        const float surface = 0.5f / std::cos(slope);
        // A round bottom touches a slope beside its lowest point, so the feet hang r / cos - r
        // above the surface: about 0.046 at 30 degrees and 0.3 at 60. The extra 0.01 keeps the
        // start free of overlap.
        const float clear = Radius / std::cos(slope) - Radius + 0.01f;
        CharacterMover& mover = AddMover({0, surface + clear, 0});
        const Vector3 start = Feet(mover);
        for (int frame = 0; frame < 40; ++frame) {
            mover.Move(uphill * 0.05f);
        }
        const Vector3 moved = Feet(mover) - start;
        const float forward = glm::dot(moved, uphill);
        if (test.climbs) {
            // Forty moves of 0.05 must give the full 2 units of level distance, so climbing costs
            // no forward progress. The height follows as 2 * tan(30), about 1.155.
            EXPECT_NEAR(forward, 2.0f, 1e-3f);
            EXPECT_NEAR(moved.y, 2.0f * std::tan(slope), 0.05f);
            EXPECT_TRUE(mover.IsGrounded());
        } else {
            // Only the small starting gap may be used up. The steep face then acts as a wall: no
            // height gained, and Sides reported.
            EXPECT_LT(forward, 0.05f);
            EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
            EXPECT_FALSE(mover.IsGrounded());
            EXPECT_TRUE(HasFlag(mover.LastFlags(), CollisionFlags::Sides));
        }
        Destroy(ramp.Owner());
        Destroy(mover.Owner());
        StepFrames(1);
    }
}

TEST_F(CharacterMoverTest, BlockedByOtherBodiesButNotByTriggersOrItsOwnColliders) {
    CharacterMover& mover = AddMover({0, 0, 0});
    // Something carried: a solid box on a child of the player, overlapping the body.
    SceneObject& carried = SceneObject::Create("Stack", &mover.Owner());
    carried.GetTransform().SetLocalPosition({0, 1, 0.4f});
    // The box spans z from -0.1 to 0.9, overlapping the body from the start. If the mover's own
    // children counted, it could not set off freely.
    carried.AddComponent<BoxCollider>();
    AddBox("Zone", {2, 1, 0}, {1, 2, 4}, true);
    BoxCollider& disabled = AddBox("Gate", {3, 1, 0}, {0.2f, 2, 4});
    disabled.SetEnabled(false);
    SceneObject& customer = Place("Customer", {5, 0, 0});
    auto& body = customer.AddComponent<CapsuleCollider>();
    body.center = {0, 1, 0};
    mover.Move({10, 0, 0});
    // The customer's capsule has radius 0.5, so the mover stops at 4.2, having passed the trigger
    // and the disabled gate. The carried box reaches 0.5 ahead and already overlaps the customer
    // there, which shows that only the mover's own body is swept.
    EXPECT_NEAR(Feet(mover).x, 5.0f - 0.5f - Radius, 1e-3f);
    EXPECT_NEAR(Feet(mover).z, 0.0f, 1e-3f);

    // Two movers block each other too.
    Destroy(carried);
    CharacterMover& second = AddMover({Feet(mover).x, 0, 3});
    second.Move({0, 0, -3});
    EXPECT_NEAR(Feet(second).z, Feet(mover).z + 2 * Radius, 1e-3f);
}

TEST_F(CharacterMoverTest, SwitchedOffMoverRefusesToMoveWithAWarning) {
    CharacterMover& mover = AddMover({0, 0, 0});
    mover.SetEnabled(false);
    // The capture has to exist before the refused calls. It stays in place for both halves of the
    // test, and each refusal must be logged once.
    LogCapture log;
    EXPECT_EQ(mover.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(mover), Vector3(0, 0, 0));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Player'"), 1);
    mover.SetEnabled(true);
    // A NaN that got into the position would make the next comparison fail, as NaN equals nothing.
    // The whole move must be refused and the position left alone.
    mover.Move({std::nanf(""), 0, 0});
    EXPECT_EQ(Feet(mover), Vector3(0, 0, 0));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "non-finite"), 1);
}

}  // namespace
