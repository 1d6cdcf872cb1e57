// The drive-thru window: intervals and capacity by level, the price by Profit level (also when
// the level is bought while the window is open) paid onto the money pile, the lane limit with
// its spawn timer running on, serve ticks that serve nothing, one send-off at a time with the
// serve timer from 0 after it, the content rules on the lane and the car templates, and the
// shipped template serving its lane wherever a scene places it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/game/stations/DriveThruFixture.h"

namespace {

using game::DriveThruCounter;
using game::RestaurantManager;
using game::Upgrade;

class DriveThruCounterTest : public testing_support::DriveThruFixture {
protected:
    int64_t MoneyOnPile() { return Money().Count() + Money().HiddenMoney(); }
};

TEST_F(DriveThruCounterTest, IntervalsAndStackCapacityFollowTheLevel) {
    LoadRestaurant();
    struct Case {
        float serve, spawn;
        int capacity;
    };
    const std::vector<Case> byLevel = {{1.5f, 3.5f, 35}, {0.75f, 2.5f, 40}, {0.5f, 1.5f, 45}};
    for (size_t level = 0; level < byLevel.size(); ++level) {
        SCOPED_TRACE(level + 1);
        Window().Unlock(false);
        EXPECT_FLOAT_EQ(Window().ServeInterval(), byLevel[level].serve);
        EXPECT_FLOAT_EQ(Window().SpawnInterval(), byLevel[level].spawn);
        EXPECT_EQ(Stack().MaxStack, byLevel[level].capacity);
    }
    EXPECT_TRUE(Object("DriveThru/Worker").ActiveSelf());
    EXPECT_FALSE(Object("DriveThru/Spot").ActiveSelf());
}

TEST_F(DriveThruCounterTest, SellPriceFollowsProfitLevelBoughtWhileTheWindowIsOpen) {
    LoadRestaurant();
    Window().Unlock(false);
    StepFrames(1);  // the window starts and listens for upgrades
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.AdjustMoney(1000000);
    const std::vector<int> byLevel = {15, 19, 23, 29, 37, 46, 57, 72};
    EXPECT_EQ(Window().SellPrice(), byLevel[0]);
    for (size_t level = 1; level <= game::MaxUpgradeLevel; ++level) {
        SCOPED_TRACE(level);
        manager.PurchaseUpgrade(Upgrade::Profit);
        EXPECT_EQ(Window().SellPrice(), byLevel[level]) << "without waiting for an unlock";
    }
    // Past what the panel sells: a save may still hold such a level.
    for (size_t level = game::MaxUpgradeLevel + 1; level < byLevel.size(); ++level) {
        SCOPED_TRACE(level);
        manager.Data().Profit = static_cast<int32_t>(level);
        Window().Unlock(false);
        EXPECT_EQ(Window().SellPrice(), byLevel[level]);
    }
}

TEST_F(DriveThruCounterTest, PaysTheSellPriceOfItsProfitLevelOntoTheMoneyPilePerPackage) {
    maxOrder = 2;  // one package each
    LoadRestaurant();
    Window().Unlock(false);
    StepFrames(1);
    StockPackages(2);
    StandOnSpot();
    const int64_t balance = RestaurantManager::Instance()->GetMoney();
    ASSERT_TRUE(WaitForOrder());
    ASSERT_TRUE(StepUntil([&] { return Car(0)->OrderCount() == 0; }, 120));
    EXPECT_EQ(MoneyOnPile(), 15);
    EXPECT_EQ(RestaurantManager::Instance()->GetMoney(), balance) << "until the player takes it";

    RestaurantManager::Instance()->AdjustMoney(100000);
    RestaurantManager::Instance()->PurchaseUpgrade(Upgrade::Profit);
    RestaurantManager::Instance()->PurchaseUpgrade(Upgrade::Profit);
    ASSERT_TRUE(StepUntil([&] { return Stack().Count() == 0; }, 60 * 20));
    EXPECT_EQ(MoneyOnPile(), 15 + 23);
}

TEST_F(DriveThruCounterTest, LaneHoldsTenAndACarComesTheFrameOneLeavesOnceTheTimerHasRun) {
    maxOrder = 2;
    LoadRestaurant();
    Window().baseInterval = 0.5f;  // a car each 0.5 s, a serve tick each 0.5 s
    Window().Unlock(false);
    ASSERT_TRUE(
        StepUntil([&] { return Window().QueueLength() == DriveThruCounter::MaxCars; }, 60 * 10));
    StepFrames(60);  // full: no car comes, and the timer runs past the interval
    EXPECT_EQ(Window().QueueLength(), DriveThruCounter::MaxCars);

    StockPackages(1);
    StandOnSpot();
    ASSERT_TRUE(
        StepUntil([&] { return Window().QueueLength() < DriveThruCounter::MaxCars; }, 60 * 5));
    StepFrames(1);
    EXPECT_EQ(Window().QueueLength(), DriveThruCounter::MaxCars) << "made in the next update";
}

TEST_F(DriveThruCounterTest, ServeTickWithoutWorkerOrPackagesServesNothingAndRestartsTheTimer) {
    struct Case {
        const char* name;
        bool workerFirst;  // else the packages are there first
    };
    for (const Case& test : {Case{"no worker", false}, Case{"no packages", true}}) {
        SCOPED_TRACE(test.name);
        LoadRestaurant();
        Window().Unlock(false);  // serve tick each 1.5 s
        if (test.workerFirst) {
            StandOnSpot();
        } else {
            StockPackages(1);
        }
        ASSERT_TRUE(WaitForOrder());
        game::CarController* head = Car(0);
        const int ordered = head->OrderCount();
        // Two ticks pass with nothing to give; the car at the window and those behind wait.
        StepFrames(60 * 3 + 18);
        EXPECT_EQ(Car(0), head);
        EXPECT_EQ(head->OrderCount(), ordered);
        EXPECT_FALSE(Window().IsFinishingService());
        // 0.3 s after a tick the window can serve: the next tick is 1.2 s away, not now.
        if (test.workerFirst) {
            StockPackages(1);
        } else {
            StandOnSpot();
        }
        StepFrames(60);
        EXPECT_EQ(head->OrderCount(), ordered) << "served before the next tick";
        StepFrames(20);
        EXPECT_EQ(head->OrderCount(), ordered - 1);
    }
}

TEST_F(DriveThruCounterTest, OneSendOffAtATimeWhileTicksGoOnDuringIt) {
    maxOrder = 2;
    LoadRestaurant();
    Window().baseInterval = 0.2f;  // ticks each 0.2 s, well inside the half-second send-off
    Window().Unlock(false);
    StockPackages(5);
    StandOnSpot();
    ASSERT_TRUE(WaitForOrder());
    ASSERT_TRUE(StepUntil([&] { return Window().QueueLength() >= 3; }));
    game::CarController* served = Car(0);
    game::CarController* next = Car(1);
    ASSERT_TRUE(StepUntil([&] { return served->OrderCount() == 0; }, 60));
    EXPECT_TRUE(Window().IsFinishingService());
    const int stocked = Stack().Count();
    const int lane = Window().QueueLength();
    StepFrames(25);  // two ticks into the send-off: nothing to give, nobody else sent off
    EXPECT_EQ(Stack().Count(), stocked);
    EXPECT_EQ(Car(0), served);
    ASSERT_TRUE(StepUntil([&] { return Car(0) != served; }, 60));
    EXPECT_EQ(Car(0), next);
    EXPECT_TRUE(served->IsLeaving());
    EXPECT_FALSE(next->IsLeaving());
    EXPECT_GE(Window().QueueLength(), lane - 1) << "one car leaves per send-off";
}

TEST_F(DriveThruCounterTest, NextCarsFirstPackageComesAFullServeIntervalAfterItOrders) {
    maxOrder = 2;
    LoadRestaurant();
    Window().Unlock(false);  // serve tick each 1.5 s, longer than the send-off
    StandOnSpot();
    ASSERT_TRUE(StepUntil([&] { return Window().QueueLength() == 2; }, 60 * 10));
    StockPackages(5);
    game::CarController* second = Car(1);
    ASSERT_TRUE(StepUntil([&] { return Car(0) == second && second->HasOrder(); }, 60 * 10));
    const double ordered = engine::Time::Now();
    ASSERT_TRUE(StepUntil([&] { return second->OrderCount() == 0; }, 60 * 5));
    EXPECT_GE(engine::Time::Now() - ordered, Window().ServeInterval() - 1.0 / 60.0);
}

TEST_F(DriveThruCounterTest, CarsComeFromEveryListedTemplate) {
    WriteContent("templates/CarB.json", R"({"components": [{"type": "CarController"}]})");
    layout.carTemplates = R"(["Car", "CarB"])";
    LoadRestaurant();
    for (int level = 0; level < 5; ++level) {
        Window().Unlock(false);  // a car every frame
    }
    StepFrames(DriveThruCounter::MaxCars);
    ASSERT_EQ(Window().QueueLength(), DriveThruCounter::MaxCars);
    std::set<std::string> names;
    for (int index = 0; index < Window().QueueLength(); ++index) {
        names.insert(Car(index)->Owner().Name());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Car", "CarB"}));
}

TEST_F(DriveThruCounterTest, ContentRefusesAShortLaneAndCarTemplatesThatMakeNoCar) {
    WriteContent("templates/Truck.json",
                 R"({"components": [{"type": "MeshRenderer", "model": "Small"}]})");
    struct Case {
        int lanePoints;
        std::string templates;
        std::string error;
    };
    const std::string where = contentDir.Path() + "/scenes/Restaurant01.json: DriveThru: ";
    const std::vector<Case> cases = {
        {9, R"(["Car"])",
         "DriveThruCounter.queuePoints: 'DriveThru/Lane' has 9 points but up to 10 cars queue: "
         "give it at least 10 children"},
        {10, "[]",
         "DriveThruCounter.carTemplates: list at least one car template (one with a "
         "CarController)"},
        {10, R"(["Car", "Truck"])",
         "DriveThruCounter.carTemplates[1]: the template 'Truck' has no CarController: give its "
         "root one"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.error);
        layout.lanePoints = test.lanePoints;
        layout.carTemplates = test.templates;
        WriteRestaurant();
        EXPECT_FALSE(runtime->LoadSceneNow(0));
        EXPECT_EQ(content->LastErrors(), std::vector<std::string>{where + test.error});
    }
}

TEST_F(DriveThruCounterTest, WindowBuiltWithoutCarTemplatesSaysSoOnceAndMakesNoCar) {
    LoadRestaurant();
    Window().carTemplates.clear();
    engine::LogCapture log;
    for (int level = 0; level < 5; ++level) {
        Window().Unlock(false);  // a try every frame
    }
    StepFrames(30);
    EXPECT_EQ(Window().QueueLength(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "DriveThruCounter on DriveThru: no car templates are listed, so no car "
                        "comes; list at least one in carTemplates."),
              1);
}

TEST_F(DriveThruCounterTest, ShippedDriveThruServesItsLaneWhereverItIsPlaced) {
    ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
    StepFrames(1);
    const engine::Vector3 where{30.0f, 0.0f, -30.0f};
    const engine::Quaternion facing = engine::Quat::Euler(0.0f, 90.0f, 0.0f);
    engine::SceneObject* placed =
        engine::Instantiate(shipped->FindTemplate("DriveThru"), where, facing);
    ASSERT_NE(placed, nullptr);
    auto& window = *placed->GetComponent<DriveThruCounter>();
    window.Unlock(false);
    window.Unlock(false);  // a worker from level 2
    auto& stack = *window.packageStack;
    for (int package = 0; package < 5; ++package) {
        stack.AddToStack(engine::SceneObject::Create("Package"));
    }
    const engine::Vector3 windowSlot =
        placed->GetTransform().TransformPoint(engine::Vector3(0.0f, 0.0f, 1.7f));
    ASSERT_TRUE(StepUntil(
        [&] {
            const game::CarController* head = window.QueuedCar(0);
            return head != nullptr && head->HasOrder();
        },
        60 * 60));
    game::CarController& head = *window.QueuedCar(0);
    EXPECT_LT(engine::Vec3::Distance(head.GetTransform().Position(), windowSlot), 1e-3f);
    const engine::ObjectRef car(&head.Owner());
    ASSERT_TRUE(StepUntil([&] { return car.Get() == nullptr; }, 60 * 60)) << "served and gone";
}

}  // namespace
