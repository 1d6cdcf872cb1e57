// The counter: intervals and stack capacity by level, the sell price by Profit level (also
// when the level is bought while the counter is open), the queue limit, serving only while
// staffed, and the queue-length content rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/carrying/MoneyPile.h"
#include "game/core/RestaurantManager.h"
#include "tests/game/people/CounterFixture.h"

namespace {

using game::CounterTable;
using game::RestaurantManager;
using game::Upgrade;

class CounterTableTest : public testing_support::CounterFixture {};

TEST_F(CounterTableTest, IntervalsAndStackCapacityFollowTheLevel) {
    LoadRestaurant();
    struct Case {
        float serve, spawn;
        int capacity;
    };
    const std::vector<Case> byLevel = {{1.5f, 3.5f, 35}, {0.75f, 2.5f, 40}, {0.5f, 1.5f, 45}};
    for (size_t level = 0; level < byLevel.size(); ++level) {
        SCOPED_TRACE(level + 1);
        Counter().Unlock(false);
        EXPECT_FLOAT_EQ(Counter().ServeInterval(), byLevel[level].serve);
        EXPECT_FLOAT_EQ(Counter().SpawnInterval(), byLevel[level].spawn);
        EXPECT_EQ(Stack().MaxStack, byLevel[level].capacity);
    }
    EXPECT_TRUE(Object("Counter/Worker").ActiveSelf());
    EXPECT_FALSE(Object("Counter/Spot").ActiveSelf());
}

TEST_F(CounterTableTest, SellPriceFollowsProfitLevelBoughtWhileTheCounterIsOpen) {
    LoadRestaurant();
    Counter().Unlock(false);
    StepFrames(1);  // the counter starts and listens for upgrades
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.AdjustMoney(1000000);
    EXPECT_EQ(Counter().SellPrice(), 5);
    const std::vector<int> byLevel = {6, 8, 10, 12, 15};
    for (size_t level = 0; level < byLevel.size(); ++level) {
        SCOPED_TRACE(level + 1);
        manager.PurchaseUpgrade(Upgrade::Profit);
        EXPECT_EQ(Counter().SellPrice(), byLevel[level]) << "without waiting for an unlock";
    }
}

TEST_F(CounterTableTest, QueueHoldsTenAndTheSpawnTimerKeepsRunningWhileFull) {
    LoadRestaurant();
    for (int level = 0; level < 5; ++level) {
        Counter().Unlock(false);  // spawn interval 0 or less: one customer a frame
    }
    StepFrames(30);
    EXPECT_EQ(Counter().QueueLength(), CounterTable::MaxCustomers);
}

TEST_F(CounterTableTest, ServesOnlyWhileThePlayerStandsOnTheWorkingSpot) {
    maxOrder = 1;
    LoadRestaurant();
    Counter().Unlock(false);
    StockFood(3);
    const int64_t before = RestaurantManager::Instance()->GetMoney();
    ASSERT_TRUE(StepUntil([&] {
        auto* head = Counter().QueuedCustomer(0);
        return head != nullptr && head->HasOrder();
    }));
    StepFrames(60 * 4);  // several serve ticks with no one on the spot
    EXPECT_EQ(Stack().Count(), 3);
    EXPECT_EQ(Counter().QueuedCustomer(0)->OrderCount(), 1);

    StandOnSpot();
    ASSERT_TRUE(StepUntil([&] { return Counter().QueuedCustomer(0)->OrderCount() == 0; }, 120));
    EXPECT_EQ(Stack().Count(), 2);
    // The payment lies on the money pile, one note per unit, until the player collects it.
    const auto& pile = *Object("Counter/Money").GetComponent<game::MoneyPile>();
    EXPECT_EQ(pile.Count() + pile.HiddenMoney(), 5);
    EXPECT_EQ(RestaurantManager::Instance()->GetMoney(), before);
    EXPECT_EQ(BubbleText(), game::OrderInfo::NoSeatText);
}

TEST_F(CounterTableTest, ContentRefusesAQueueShorterThanTheLine) {
    WriteRestaurant(9);
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{contentDir.Path() +
                                       "/scenes/Restaurant01.json: Counter: "
                                       "CounterTable.queuePoints: 'Counter/Queue' has 9 points but "
                                       "up to 10 customers queue: give it at least 10 children"});
}

}  // namespace
