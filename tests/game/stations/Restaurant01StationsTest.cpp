// The first restaurant's purchases as a player meets them: the pay point sells the burger
// machine first for 75, the machine fills its pile, the counter's food stack takes what the
// player carries, and the progress panel moves with every purchase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/ui/UiText.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/TrashBin.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/stations/BurgerMachine.h"
#include "game/stations/Seating.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

class Restaurant01StationsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(1);
        player = PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // the test places the player
    }
    UnlockableBuyer& Buyer() {
        return *Object("CounterArea/PayPoint").GetComponent<UnlockableBuyer>();
    }
    std::string Text(const std::string& path) {
        return Object(path).GetComponent<engine::UiText>()->Text();
    }
    void StandAt(engine::Vector3 where, int frames) {
        player->GetTransform().SetPosition(where);
        StepFrames(frames);
    }
    // Stands on the pay point until what is for sale is bought.
    void BuyNext() {
        const int before = RestaurantManager::Instance()->unlockCount();
        StandAt(Object("CounterArea/PayPoint").GetTransform().Position(), 1);
        for (int frame = 0; frame < 600 && RestaurantManager::Instance()->unlockCount() == before;
             ++frame) {
            StepFrames(1);
        }
        ASSERT_EQ(RestaurantManager::Instance()->unlockCount(), before + 1);
        StandAt(engine::Vector3(0, 0, -4), 1);
    }

    PlayerController* player = nullptr;
};

TEST_F(Restaurant01StationsTest, CounterThenBurgerMachineMakeFoodAPlayerCanDeliver) {
    EXPECT_FALSE(Object("Kitchen/BurgerMachine").ActiveSelf());
    EXPECT_FALSE(Object("CounterArea/Counter").ActiveSelf());
    EXPECT_EQ(Buyer().ForSale(), Object("CounterArea/Counter").GetComponent<Unlockable>());
    EXPECT_EQ(Text("CounterArea/PayPoint/Hud/Anchor/Price"), "75");
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 0%");

    BuyNext();
    EXPECT_TRUE(Object("CounterArea/Counter").ActiveSelf());
    EXPECT_EQ(Text("CounterArea/PayPoint/Hud/Anchor/Price"), "80");
    BuyNext();
    EXPECT_TRUE(Object("Kitchen/BurgerMachine").ActiveSelf());
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 20%");
    StepFrames(60 * 5);
    ObjectPile& pile = *Object("Kitchen/BurgerMachine/Pile").GetComponent<ObjectPile>();
    EXPECT_EQ(pile.Count(), 3) << "one burger every 1.5 s";

    ObjectStack& counter = *Object("CounterArea/Counter/Stack").GetComponent<ObjectStack>();
    EXPECT_TRUE(counter.Owner().ActiveInHierarchy());
    StandAt(pile.GetTransform().Position(), 60);
    const int carried = player->Stack()->Count();
    EXPECT_GT(carried, 0);
    StandAt(engine::Vector3(-1.5f, 0.0f, 5.0f), 60);  // the kitchen side of the counter
    EXPECT_EQ(counter.Count(), carried);
    EXPECT_EQ(player->Stack()->Count(), 0);
    EXPECT_EQ(RestaurantManager::Instance()->GetMoney(), 1000 - 75 - 80);
}

TEST_F(Restaurant01StationsTest, EveryListedPurchaseCanBeBoughtInOrder) {
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.AdjustMoney(5000);
    const int listed = static_cast<int>(manager.unlockables.size());
    for (int purchase = 0; purchase < listed; ++purchase) {
        SCOPED_TRACE(purchase);
        BuyNext();
    }
    EXPECT_TRUE(manager.Data().IsUnlocked);
    EXPECT_FALSE(Object("CounterArea/PayPoint").ActiveSelf());
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 100%");
    EXPECT_EQ(Object("Kitchen/BurgerMachine").GetComponent<BurgerMachine>()->UnlockLevel(), 3);
    // The tables come right after the counter and the burger machine; the bin is simply there.
    for (int table = 1; table <= 3; ++table) {
        const std::string path = "Dining/Table" + std::to_string(table);
        game::Seating* seating = Object(path).GetComponent<game::Seating>();
        ASSERT_NE(seating, nullptr) << path;
        EXPECT_EQ(manager.unlockables[static_cast<size_t>(table + 1)].Get(), seating) << path;
        EXPECT_EQ(seating->UnlockLevel(), 1) << path;
    }
    EXPECT_NE(Object("Kitchen/TrashBin").GetComponent<game::TrashBin>(), nullptr);
    EXPECT_EQ(manager.TrashBin(), Object("Kitchen/TrashBin").GetComponent<game::TrashBin>());
}

}  // namespace

namespace {

// Customers walk in through the entrance: the door swings open for the first one without the
// player near it, and shuts again behind it.
TEST_F(Restaurant01StationsTest, EntranceSwingsOpenForCustomersAndShutsBehindThem) {
    BuyNext();  // the counter: customers start coming
    engine::Transform& leaf = Object("Building/Entrance/Leaf").GetTransform();
    const engine::Vector3 door = Object("Building/Entrance").GetTransform().Position();
    ASSERT_GT(engine::Vec3::Distance(player->GetTransform().Position(), door), 5.0f);
    float widest = 0.0f;
    for (int frame = 0; frame < 60 * 30 && widest < 60.0f; ++frame) {
        StepFrames(1);
        const float angle = std::abs(leaf.LocalEulerAngles().y);
        widest = std::max(widest, angle > 180.0f ? 360.0f - angle : angle);
    }
    EXPECT_GE(widest, 60.0f) << "the door opened for a customer";
    EXPECT_TRUE(StepUntil(
        [&] {
            const float angle = std::abs(leaf.LocalEulerAngles().y);
            return std::min(angle, 360.0f - angle) < 1.0f;
        },
        60 * 10))
        << "and shut again";
}

}  // namespace
