// The shipped zone templates work as a restaurant places them: the door swings for the player,
// food goes from the pile to the counter stack with the tutorial arrows following, the working
// spot turns green and the activator shows its object.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/zones/WorkingSpot.h"
#include "tests/game/zones/ZoneFixture.h"

using namespace game;
using engine::SceneObject;
using engine::Vector3;

namespace {

// The shipped templates and the models with them are copied into the test's content, one zone of
// each kind is placed, and the player is taken through them in a single walk. The steps depend on
// their order: the burger taken at the pile is the one handed to the counter, and the arrows
// follow that progress.
class ZoneTemplatesTest : public testing_support::ZoneFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        UseContent({"Zones"});
        for (const char* file :
             {"templates/Door.json", "templates/FoodPile.json", "templates/FoodStack.json",
              "templates/WorkingSpot.json", "templates/Activator.json", "models/Door.json",
              "models/DoorFrame.json", "models/TutorialArrow.json", "models/WorkSpotMarker.json"}) {
            // The files have to be in place before LoadZones, which loads the scene that names the
            // templates.
            WriteContent(file, testing_support::ReadTextFile(std::string(STACKSERVE_CONTENT_DIR) +
                                                             "/" + file));
        }
        LoadZones(R"(
            {"template": "Door", "name": "Entrance", "position": [0, 0, -10]},
            {"template": "FoodPile", "name": "Pile", "position": [5, 0, 0]},
            {"template": "FoodStack", "name": "Counter", "position": [10, 0, 0]},
            {"template": "WorkingSpot", "name": "Register", "position": [15, 0, 0]},
            {"template": "Activator", "name": "Hint", "position": [20, 0, 0]})");
        // A failed assertion inside LoadZones returns only from LoadZones, so the player is
        // checked again before the test uses it.
        ASSERT_NE(player, nullptr);
    }
};

TEST_F(ZoneTemplatesTest, EachShippedZoneDoesItsJobWhereTheSceneSetsIt) {
    // The door stands at z -10, so the player is 0.2 in front of it and the leaf should turn by
    // +90 degrees.
    PlacePlayer(Vector3(0, 0, -9.8f));  // inside, in front of the door
    StepFrames(30);
    EXPECT_NEAR(engine::Quat::Angle(Object("Entrance/Leaf").GetTransform().LocalRotation(),
                                    engine::Quat::Euler(0, 90, 0)),
                0.0f, 0.01f);
    EXPECT_EQ(Object("Entrance").Layer(), engine::Layers::NameToLayer("Entrance"));

    // Both limits are set by hand, which leaves room for the burger in the player's stack and on
    // the counter.
    player->Capacity = 5;
    Get<ObjectStack>("Counter").MaxStack = 10;
    EXPECT_TRUE(Object("Pile/Arrow").ActiveSelf());
    Get<ObjectPile>("Pile").AddObject(SceneObject::Create("Burger"));
    PlacePlayerAt("Pile");
    StepFrames(30);
    EXPECT_EQ(player->Stack()->Count(), 1);
    // Picking the burger up moves the hint from the pile to the counter; delivering it hides that
    // one too.
    EXPECT_FALSE(Object("Pile/Arrow").ActiveSelf());
    EXPECT_TRUE(Object("Counter/Arrow").ActiveSelf());
    PlacePlayerAt("Counter");
    StepFrames(10);
    EXPECT_EQ(Get<ObjectStack>("Counter").Count(), 1);
    EXPECT_FALSE(Object("Counter/Arrow").ActiveSelf());

    PlacePlayerAt("Register");
    EXPECT_TRUE(Get<WorkingSpot>("Register").HasWorker());
    EXPECT_EQ(Get<engine::MeshRenderer>("Register/Marker").Tint(), engine::Color(0, 1, 0, 1));
    PlacePlayerAt("Hint");
    EXPECT_TRUE(Object("Hint/Linked").ActiveSelf());
    PlacePlayer(Away);
    EXPECT_FALSE(Object("Hint/Linked").ActiveSelf());
    // The player left the register for the hint zone earlier, and its marker stays red.
    EXPECT_EQ(Get<engine::MeshRenderer>("Register/Marker").Tint(), engine::Color(1, 0, 0, 1));
}

}  // namespace
