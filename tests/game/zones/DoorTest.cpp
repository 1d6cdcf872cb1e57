// Doors: which way the leaf swings for the player and for others, adding swings on top of
// each other, and the bouncing close back to rest.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Math.h"
#include "game/zones/Door.h"
#include "tests/game/zones/ZoneFixture.h"

using namespace game;
namespace Quat = engine::Quat;
using engine::SceneObject;
using engine::Vector3;

namespace {

class DoorTest : public testing_support::ZoneFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The zone faces +x; its leaf hangs at its hinge.
        LoadZones(R"(
            {"name": "Entrance", "layer": "Entrance", "rotation": [0, 90, 0], "components": [
                {"type": "BoxCollider", "size": [1.6, 2.2, 0.6], "center": [0, 1.1, 0],
                 "isTrigger": true},
                {"type": "Door", "doorTransform": "Entrance/Leaf"}],
             "children": [{"name": "Leaf", "position": [-0.75, 0, 0]}]},
            {"name": "Customer", "position": [20, 0, 0]})");
        door = &Get<Door>("Entrance");
        leaf = &Object("Entrance/Leaf");
    }
    // Degrees between the leaf and a turn of `yaw` about its own y axis.
    float FromYaw(float yaw) {
        return Quat::Angle(leaf->GetTransform().LocalRotation(), Quat::Euler(0, yaw, 0));
    }
    Door* door = nullptr;
    SceneObject* leaf = nullptr;
};

TEST_F(DoorTest, TheLeafSwingsAwayFromWhoeverOpensIt) {
    struct Case {
        Vector3 at;
        float yaw;
    };
    const Case cases[] = {
        {{2, 0, 0}, 90},    // in front: along the zone's forward (+x)
        {{-2, 0, 0}, -90},  // behind
        {{0, 0, 2}, 90},    // square to the forward direction counts as in front
        {{0, 0, 0}, 90},    // exactly at the zone
    };
    SceneObject& customer = Object("Customer");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at x " << c.at.x << " z " << c.at.z);
        customer.GetTransform().SetPosition(c.at);
        door->OpenDoor(customer);
        StepFrames(25);  // 0.4 s and a little
        EXPECT_LT(FromYaw(c.yaw), 0.01f);
        door->CloseDoor();
        StepFrames(31);
        EXPECT_LT(FromYaw(0), 1e-3f);
    }
}

TEST_F(DoorTest, ThePlayerOpensItAndLeavingShutsItWithABounce) {
    PlacePlayer(Vector3(-0.3f, 0, 0));  // inside the zone, behind it
    StepFrames(24);
    EXPECT_LT(FromYaw(-90), 0.01f);

    PlacePlayer(Away);
    std::vector<float> angles;
    for (int frame = 0; frame < 30; ++frame) {
        angles.push_back(FromYaw(0));
        StepFrames(1);
    }
    EXPECT_LT(FromYaw(0), 1e-3f) << "after 0.5 s";
    int turns = 0;  // the angle to rest falls, rises again off the frame, falls...
    for (size_t index = 2; index < angles.size(); ++index) {
        const float before = angles[index - 1] - angles[index - 2];
        const float now = angles[index] - angles[index - 1];
        turns += (before < 0.0f) != (now < 0.0f) && now != 0.0f && before != 0.0f;
    }
    EXPECT_GE(turns, 2) << "it bounces back off the frame";
}

TEST_F(DoorTest, OpeningAgainAddsAnotherSwingAndClosingAlwaysReturnsToRest) {
    SceneObject& customer = Object("Customer");
    customer.GetTransform().SetPosition(Vector3(2, 0, 0));
    door->OpenDoor(customer);
    StepFrames(25);
    door->OpenDoor(customer);  // the player arriving behind a customer
    StepFrames(25);
    EXPECT_LT(FromYaw(180), 0.01f);

    door->OpenDoor(customer);
    StepFrames(10);  // half way: a close takes over from where the swing is
    door->CloseDoor();
    StepFrames(31);
    EXPECT_LT(FromYaw(0), 1e-3f);
}

}  // namespace
