// Colliders and the mover from content: every designer field loads, and the loaded scene
// takes part in contacts and ray casts by its layer names.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// Adds nothing to the shared fixture, whose recorder and journal the trigger check below relies
// on.
class ColliderContentTest : public physics_test::PhysicsFixture {};

// The mover's radius of 0.35 and height of 1.7 differ from the 0.3 and 1.8 it has by default, so a
// field that was not read would show up.
TEST_F(ColliderContentTest, SceneSetsColliderFieldsAndItsTriggersWork) {
    UseContent({"Shop"});
    WriteContent("scenes/Shop.json", R"({"objects": [
        {"name": "Door", "layer": "Entrance", "position": [0, 0, 2],
         "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0],
                         "size": [2, 2, 0.5]}]},
        {"name": "Ball", "position": [5, 0, 0],
         "components": [{"type": "SphereCollider", "radius": 0.25}]},
        {"name": "Customer", "position": [0, 0, -3],
         "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.6,
                         "center": [0, 0.8, 0]}]},
        {"name": "Player", "tag": "Player", "position": [3, 0, 0],
         "components": [{"type": "CharacterMover", "radius": 0.35, "height": 1.7,
                         "center": [0, 0.85, 0], "stepOffset": 0.2, "skinWidth": 0.03,
                         "slopeLimit": 40}]}
    ]})");
    // Scene 0 is "Shop", the only name given to UseContent. Everything below needs the loaded
    // objects, so a failed load ends the test here.
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    Scene& scene = runtime->ActiveScene();

    auto* door = scene.FindByPath("Door")->GetComponent<BoxCollider>();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isTrigger);
    // The values are compared exactly: loading must give the same float as the literal written in
    // code.
    EXPECT_EQ(door->center, Vector3(0, 1, 0));
    EXPECT_EQ(door->size, Vector3(2, 2, 0.5f));
    auto* ball = scene.FindByPath("Ball")->GetComponent<SphereCollider>();
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(ball->isTrigger);
    EXPECT_EQ(ball->radius, 0.25f);
    auto* customer = scene.FindByPath("Customer")->GetComponent<CapsuleCollider>();
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->radius, 0.4f);
    EXPECT_EQ(customer->height, 1.6f);
    EXPECT_EQ(customer->center, Vector3(0, 0.8f, 0));
    auto* mover = scene.FindByPath("Player")->GetComponent<CharacterMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->radius, 0.35f);
    EXPECT_EQ(mover->height, 1.7f);
    EXPECT_EQ(mover->center, Vector3(0, 0.85f, 0));
    EXPECT_EQ(mover->stepOffset, 0.2f);
    EXPECT_EQ(mover->skinWidth, 0.03f);
    EXPECT_EQ(mover->slopeLimit, 40.0f);

    // The customer's look ahead sees the door only through the Entrance mask with triggers.
    Listen(door->Owner());
    const uint32_t entrance = Layers::GetMask({"Entrance"});
    const Vector3 eyes(0, 1, 1.3f);
    // The door's near face is at z = 2 - 0.25 = 1.75. From 1.3 the half-unit ray reaches 1.8 and
    // meets it after 0.45.
    EXPECT_TRUE(Physics::Raycast(eyes, Vec3::Forward, 0.5f, entrance, TriggerQuery::Collide));
    // With the trigger argument left out, the same ray passes through the door, so triggers are
    // ignored by default.
    EXPECT_FALSE(Physics::Raycast(eyes, Vec3::Forward, 0.5f, entrance));
    EXPECT_FALSE(Physics::Raycast(eyes, Vec3::Forward, 0.5f, Layers::GetMask({"Default"}),
                                  TriggerQuery::Collide));

    customer->GetTransform().SetPosition({0, 0, 2});
    // The mover goes from (3, 0, 0) to (0.8, 0, 2), inside the door's x range of -1 to 1. That is
    // 0.8 from the customer's centre, just over their combined radii of 0.35 + 0.4 = 0.75, so the
    // customer does not block it.
    mover->Move({-2.2f, 0, 2});
    StepFrames(1);
    // The order is part of the check, and so is the absence of the ball. One frame gives one enter
    // for each body now in the doorway.
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"Door:enter:Customer", "Door:enter:Player"}));
}

// The mover sets off other objects' triggers like a collider, as the test above shows, but it
// cannot be made one. Naming the field in content fails the whole load with one error instead of
// being skipped.
TEST_F(ColliderContentTest, MoverOffersNoTriggerFlag) {
    UseContent({"Shop"});
    WriteContent("scenes/Shop.json", R"({"objects": [
        {"name": "Player", "components": [{"type": "CharacterMover", "isTrigger": true}]}
    ]})");
    LogCapture log;
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "isTrigger"), 1);
}

}  // namespace
