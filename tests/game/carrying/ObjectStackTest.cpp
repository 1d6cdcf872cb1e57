// Counter stacks: one matching landed item per interval up to MaxStack, the column they land
// in, taking one back mid-air; the static instances once their objects are gone; and the
// restaurant manager finding every pile and stack, hidden ones too.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/Tween.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/RestaurantManager.h"
#include "tests/game/zones/ZoneFixture.h"

using namespace game;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Loads a scene with one food counter and checks how items pass from the player's carried stack to
// it, how they are taken back, and what the manager and the static instances know of the zones in
// a scene. Carry puts items on the player and waits until they have landed; Stand then moves the
// player onto the counter and runs frames, in which the counter takes them. Count on the carried
// stack leaves out items still in the air, while Height includes them. SetUp fetches the counter
// pointer, so it is good just for that scene and until its object is destroyed.
class ObjectStackTest : public testing_support::ZoneFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadZones(R"(
            {"name": "Counter", "position": [10, 0.5, 0], "components": [
                {"type": "BoxCollider", "size": [1.5, 3, 1.5], "isTrigger": true},
                {"type": "ObjectStack", "stackType": "Food"}]})");
        counter = &Get<ObjectStack>("Counter");
        player->Capacity = 20;
    }
    WobblingStack& Carried() { return *player->Stack(); }
    // Gives the player `count` landed items of `type`.
    void Carry(int count, StackType type = StackType::Food) {
        for (int index = 0; index < count; ++index) {
            Carried().AddToStack(SceneObject::Create("Item"), type);
        }
        StepFrames(25);
    }
    void Stand(int frames, float seconds = 1.0f / 60.0f) {
        player->GetTransform().SetPosition(counter->GetTransform().Position());
        StepFrames(frames, seconds);
    }
    ObjectStack* counter = nullptr;
};

TEST_F(ObjectStackTest, TakesOneMatchingLandedItemPerIntervalUpToItsLimit) {
    struct Case {
        const char* what;
        int maxStack;
        StackType carried;
        float seconds;  // frame time; the interval is 0.05 s
        int frames;
        int taken;
    };
    // At 0.02 s a frame the waited time reads 0.02, 0.04, then 0.06, which passes 0.05 on the
    // third frame, so nine frames take three items. A 1 s frame spans twenty intervals and still
    // takes one.
    const Case cases[] = {
        {"every third frame", 10, StackType::Food, 0.02f, 9, 3},
        {"a long frame takes one", 10, StackType::Food, 1.0f, 3, 3},
        {"up to the limit", 2, StackType::Food, 0.05f, 6, 2},
        {"a limit of 0 takes nothing", 0, StackType::Food, 0.05f, 6, 0},
        {"another kind", 10, StackType::Trash, 0.05f, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player leaves first, or the counter would take items during the 25 frames that Carry
        // runs, before the case has set its limit.
        PlacePlayer(Away);
        // Leftovers of the last case go, which also frees the player to carry another kind.
        while (Carried().RemoveFromStack() != nullptr) {
        }
        while (counter->RemoveFromStack() != nullptr) {
        }
        Carry(5, c.carried);
        counter->MaxStack = c.maxStack;
        Stand(c.frames, c.seconds);
        EXPECT_EQ(counter->Count(), c.taken);
        EXPECT_EQ(Carried().Height(), 5 - c.taken);
    }
    // The scene is shared by the five cases, so the sounds add up: eight takes, and none from the
    // two cases that take nothing.
    EXPECT_EQ(PlaysOf("Pop"), 3 + 3 + 2);
}

TEST_F(ObjectStackTest, OnlyLandedItemsAreTakenAndEachLandsOneLevelUp) {
    counter->MaxStack = 10;
    Carried().AddToStack(SceneObject::Create("Item"), StackType::Food);
    // Ten frames are about 0.17 s, more than three intervals, so it is the flight and not the
    // timer that holds the item back.
    Stand(10);
    EXPECT_EQ(counter->Count(), 0) << "the item is still flying in";
    // The player still stands at the counter, so the item is taken as soon as it has landed and an
    // interval has passed.
    StepFrames(30);
    Carry(1);
    StepFrames(20);  // its jump onto the column ends
    EXPECT_EQ(counter->Count(), 2);
    std::vector<SceneObject*> taken;
    // Items come off the top, so taken[0] is the last one added and taken[1] the first. The
    // counter stands at 0.5 and a food item is 0.35 high, which puts the second at 0.85.
    while (SceneObject* item = counter->RemoveFromStack()) {
        taken.push_back(item);
    }
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_NEAR(taken[1]->GetTransform().Position().y, 0.5f, 1e-4f) << "the first at the base";
    EXPECT_NEAR(taken[0]->GetTransform().Position().y, 0.85f, 1e-4f) << "one food height up";
}

TEST_F(ObjectStackTest, AnItemTakenBackWhileJumpingInStopsWhereItIs) {
    SceneObject& item = SceneObject::Create("Item");
    counter->AddToStack(item);
    StepFrames(5);
    // Unlike the carried stack, the counter gives back an item that is still jumping.
    EXPECT_EQ(counter->RemoveFromStack(), &item);
    const Vector3 stopped = item.GetTransform().Position();
    EXPECT_GT(stopped.y, 0.5f) << "in the air";
    StepFrames(30);
    // An exact comparison: a jump left running would go on moving the item after it has changed
    // hands.
    EXPECT_EQ(item.GetTransform().Position(), stopped);
    EXPECT_EQ(counter->RemoveFromStack(), nullptr);
}

TEST_F(ObjectStackTest, StaticInstancesReadEmptyOnceTheirObjectIsGone) {
    EXPECT_EQ(ObjectStack::instance(), counter);
    engine::Destroy(counter->Owner());
    // Read before another frame runs, so the instance has to be empty right after Destroy.
    EXPECT_EQ(ObjectStack::instance(), nullptr);
    ASSERT_NE(RestaurantManager::Instance(), nullptr);
    engine::Destroy(Object("Manager"));
    EXPECT_EQ(RestaurantManager::Instance(), nullptr);
    StepFrames(2);

    LoadZones("");
    EXPECT_EQ(ObjectStack::instance(), nullptr) << "the last scene's stack is gone";
    engine::Destroy(Object("Manager").GetComponent<RestaurantManager>()->Owner());
    EXPECT_EQ(RestaurantManager::Instance(), nullptr);
}

TEST_F(ObjectStackTest, TheManagerRegistersEveryPileAndStackByKindHiddenOnesToo) {
    auto zone = [](const char* name, const char* type, const char* kind, bool active) {
        return std::string(R"({"name": ")") + name + R"(", "active": )" +
               (active ? "true" : "false") + R"(, "components": [
                   {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                   {"type": ")" +
               type + R"(", "stackType": ")" + kind + R"("}]})";
    };
    // Active and hidden zones are mixed so that the lists show both found, in scene order.
    // "Nothing" and "Bin" have kinds that belong in none of the results checked below.
    LoadZones(zone("Burgers", "ObjectPile", "Food", true) + "," +
              zone("Donuts", "ObjectPile", "Food", false) + "," +
              zone("Table", "ObjectPile", "Trash", false) + "," +
              zone("Boxes", "ObjectPile", "Package", true) + "," +
              zone("Boxes2", "ObjectPile", "Package", false) + "," +
              zone("Nothing", "ObjectPile", "None", true) + "," +
              zone("Counter", "ObjectStack", "Food", true) + "," +
              zone("Counter2", "ObjectStack", "Food", false) + "," +
              zone("Window", "ObjectStack", "Package", false) + "," +
              zone("Bin", "ObjectStack", "Trash", true));
    RestaurantManager& manager = *RestaurantManager::Instance();
    auto names = [](const auto& list) {
        std::vector<std::string> found;
        for (const auto& each : list) {
            // An entry whose object is gone tests false; naming it makes the comparison fail
            // readably without following it.
            found.push_back(each ? each->Owner().Name() : "(gone)");
        }
        return found;
    };
    EXPECT_EQ(names(manager.FoodPiles()), (std::vector<std::string>{"Burgers", "Donuts"}));
    EXPECT_EQ(names(manager.TrashPiles()), (std::vector<std::string>{"Table"}));
    EXPECT_EQ(names(manager.FoodStacks()), (std::vector<std::string>{"Counter", "Counter2"}));
    ASSERT_NE(manager.PackagePile(), nullptr);
    // Packages have a single place and not a list, so the later pile replaces the earlier one
    // although it is hidden.
    EXPECT_EQ(manager.PackagePile()->Owner().Name(), "Boxes2") << "the last one found";
    ASSERT_NE(manager.PackageStack(), nullptr);
    EXPECT_EQ(manager.PackageStack()->Owner().Name(), "Window");
}

}  // namespace
