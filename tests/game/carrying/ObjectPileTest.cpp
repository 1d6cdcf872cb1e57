// Supply piles: the grid, one item per interval whatever the frame time, the carrier's kind
// and capacity (items in the air count), empty piles, sounds and the tutorial arrows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/SettingsStore.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "tests/game/zones/ZoneFixture.h"

using namespace game;
using engine::SceneObject;
using engine::Vector3;

namespace {

// A food pile with an arrow, a trash pile, a one-row pile turned 45 degrees, and a food
// counter stack with its arrow.
constexpr const char* PileObjects = R"(
    {"name": "FoodPile", "components": [
        {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Food", "arrowinde": "FoodPile/Arrow"}],
     "children": [{"name": "Arrow", "active": false}]},
    {"name": "TrashPile", "position": [5, 0, 0], "components": [
        {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Trash"}]},
    {"name": "Row", "position": [0, 0, 10], "rotation": [0, 45, 0], "components": [
        {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Food", "length": 3, "width": 1}]},
    {"name": "Counter", "position": [10, 0, 0], "components": [
        {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectStack", "stackType": "Food", "arrowind": "Counter/Arrow"}],
     "children": [{"name": "Arrow", "active": false}]})";

class ObjectPileTest : public testing_support::ZoneFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadZones(PileObjects);
        player->Capacity = 20;
    }
    ObjectPile& Pile(const std::string& name) { return Get<ObjectPile>(name); }
    WobblingStack& Carried() { return *player->Stack(); }
    // Puts `count` new items on the pile.
    void Stock(ObjectPile& pile, int count) {
        for (int index = 0; index < count; ++index) {
            pile.AddObject(SceneObject::Create("Item"));
        }
    }
    // Stands on the pile for `frames` frames of `seconds` each.
    void Stand(const std::string& pile, int frames, float seconds = 1.0f / 60.0f) {
        player->GetTransform().SetPosition(Object(pile).GetTransform().Position());
        StepFrames(frames, seconds);
    }
};

TEST_F(ObjectPileTest, ItemsFillARowThenTheNextRowThenANewLayerWhateverThePileTurn) {
    struct Case {
        const char* pile;
        std::vector<Vector3> offsets;  // from the pile, in the order items are added
    };
    const Case cases[] = {
        {"FoodPile",
         {{-0.25f, 0, -0.25f},
          {0.25f, 0, -0.25f},
          {-0.25f, 0, 0.25f},
          {0.25f, 0, 0.25f},
          {-0.25f, 0.35f, -0.25f}}},
        {"Row", {{-0.5f, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0.35f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pile);
        ObjectPile& pile = Pile(c.pile);
        const Vector3 origin = pile.GetTransform().Position();
        for (size_t index = 0; index < c.offsets.size(); ++index) {
            SceneObject& item = SceneObject::Create("Item");
            pile.AddObject(item);
            const Vector3 offset = item.GetTransform().Position() - origin;
            EXPECT_NEAR(glm::distance(offset, c.offsets[index]), 0.0f, 1e-5f) << "item " << index;
        }
        EXPECT_NEAR(pile.PeakPoint().y - origin.y, 0.35f * static_cast<float>(c.offsets.size()),
                    1e-5f);
    }
}

TEST_F(ObjectPileTest, AtMostOneItemLeavesPerIntervalWhateverTheFrameTime) {
    struct Case {
        float seconds;  // frame time; the interval is 0.03 s
        int frames;
        int handedOut;
    };
    const Case cases[] = {
        {1.0f / 60.0f, 6, 3},  // every second frame
        {0.03f, 4, 4},         // every frame, the timer back at 0 each time
        {1.0f, 3, 3},          // a long frame is one item, the surplus dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s frames");
        PlacePlayer(Away);
        while (Carried().RemoveFromStack() != nullptr || Carried().Height() > 0) {
            StepFrames(1);
        }
        ObjectPile& pile = Pile("FoodPile");
        Stock(pile, 10 - pile.Count());
        Stand("FoodPile", c.frames, c.seconds);
        EXPECT_EQ(Carried().Height(), c.handedOut);
        EXPECT_EQ(pile.Count(), 10 - c.handedOut);
    }
}

TEST_F(ObjectPileTest, ThePileStopsAtCapacityCountingItemsStillInTheAir) {
    player->Capacity = 5;
    ObjectPile& pile = Pile("FoodPile");
    Stock(pile, 8);
    Stand("FoodPile", 12);
    EXPECT_EQ(Carried().Height(), 5);
    EXPECT_LT(Carried().Count(), 5) << "some are still flying";
    StepFrames(40);
    EXPECT_EQ(Carried().Count(), 5);
    EXPECT_EQ(pile.Count(), 3);

    player->Capacity = 8;  // a capacity upgrade: the pile hands out more at once
    StepFrames(2);
    EXPECT_EQ(Carried().Height(), 6);
}

TEST_F(ObjectPileTest, ACarrierTakesOnlyItsOwnKindEvenWhileTheLastItemIsStillFlyingIn) {
    Stock(Pile("FoodPile"), 2);
    Stock(Pile("TrashPile"), 2);
    Stand("FoodPile", 2);
    EXPECT_EQ(Carried().GetStackType(), StackType::Food) << "the first item sets the kind";
    EXPECT_EQ(PlaysOf("Pop"), 1);
    PlacePlayer(Away);
    StepFrames(25);
    Stand("FoodPile", 2);  // the second one is in the air
    ASSERT_EQ(Carried().Count(), 1);
    ASSERT_EQ(Carried().Height(), 2);
    SceneObject* landed = Carried().RemoveFromStack();  // handed over at a counter, say
    ASSERT_NE(landed, nullptr);

    Stand("TrashPile", 6);
    EXPECT_EQ(Pile("TrashPile").Count(), 2) << "no trash under the food still flying in";
    EXPECT_EQ(PlaysOf("Trash"), 0);
    StepFrames(30);
    while (Carried().RemoveFromStack() != nullptr) {
    }
    Stand("TrashPile", 2);
    EXPECT_EQ(Carried().GetStackType(), StackType::Trash) << "empty hands take any kind";
    EXPECT_EQ(PlaysOf("Trash"), 1);
}

TEST_F(ObjectPileTest, TakingFromAnEmptyPileDoesNothing) {
    ObjectPile& pile = Pile("FoodPile");
    Stand("FoodPile", 10);
    pile.Drop();
    pile.RemoveAndStackObject(Carried());
    EXPECT_EQ(Carried().Height(), 0);

    SceneObject& lost = SceneObject::Create("Item");
    pile.AddObject(lost);
    engine::Destroy(lost);  // an item that went away while on the pile
    pile.RemoveAndStackObject(Carried());
    pile.Drop();
    EXPECT_EQ(Carried().Height(), 0);
    EXPECT_EQ(pile.Count(), 0);
    EXPECT_EQ(PlaysOf("Pop"), 0);
}

TEST_F(ObjectPileTest, TheTutorialMovesFromThePileToTheCounterAndEndsWithTheFirstDelivery) {
    SceneObject& pileArrow = Object("FoodPile/Arrow");
    SceneObject& counterArrow = Object("Counter/Arrow");
    EXPECT_TRUE(pileArrow.ActiveSelf()) << "shown at creation while the tutorial runs";
    Stand("FoodPile", 3);
    EXPECT_TRUE(pileArrow.ActiveSelf()) << "an empty pile leaves the tutorial alone";
    Stock(Pile("FoodPile"), 1);
    Stand("FoodPile", 3);
    EXPECT_FALSE(pileArrow.ActiveSelf());
    EXPECT_TRUE(counterArrow.ActiveSelf());

    Get<ObjectStack>("Counter").MaxStack = 4;
    StepFrames(25);
    Stand("Counter", 10);
    EXPECT_EQ(Get<ObjectStack>("Counter").Count(), 1);
    EXPECT_FALSE(counterArrow.ActiveSelf());
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt("flags", 0), 1);

    // The next scene has ended the tutorial: its pile arrows keep the look the scene gives.
    LoadZones(PileObjects);
    EXPECT_FALSE(Object("FoodPile/Arrow").ActiveSelf());
    Stock(Pile("FoodPile"), 1);
    Object("FoodPile/Arrow").SetActive(true);
    Stand("FoodPile", 3);
    EXPECT_TRUE(Object("FoodPile/Arrow").ActiveSelf());
    EXPECT_FALSE(Object("Counter/Arrow").ActiveSelf());
}

TEST_F(ObjectPileTest, APileSkipsTheCounterArrowWhenNoCounterStackOfThisSceneHasOne) {
    struct Case {
        const char* scene;
        const char* objects;
    };
    // A machine bought before any counter stack started, a counter without an arrow, and a
    // scene after one whose counter stack started.
    const Case cases[] = {
        {"no stack", ""},
        {"stack without arrow", R"({"name": "Counter", "position": [10, 0, 0], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
            {"type": "ObjectStack", "stackType": "Food"}]})"},
        {"stack of the last scene", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_NE(ObjectStack::instance(), nullptr) << "the last scene's stack started";
        LoadZones(std::string(R"({"name": "FoodPile", "components": [
            {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
            {"type": "ObjectPile", "stackType": "Food", "arrowinde": "FoodPile/Arrow"}],
            "children": [{"name": "Arrow", "active": false}]})") +
                  (*c.objects ? std::string(",") + c.objects : ""));
        player->Capacity = 5;
        Stock(Pile("FoodPile"), 2);
        Stand("FoodPile", 4);
        EXPECT_EQ(Carried().Height(), 2);
        EXPECT_FALSE(Object("FoodPile/Arrow").ActiveSelf());
        LoadZones(PileObjects);  // the next case follows a scene whose counter stack started
    }
}

}  // namespace
