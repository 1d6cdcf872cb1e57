// The run's tally: only rises of the balance count as earned, each purchase gets its time, and
// finishing is noted once, a customer served counts once, and the money on piles counts what
// is hidden too, and an employee stalled for a minute counts as stuck once; a drive-thru
// car served counts once too.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunTally.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CustomerController.h"
#include "game/people/EmployeeController.h"
#include "game/player/PlayerController.h"
#include "game/stations/CounterTable.h"
#include "tests/game/stations/DriveThruFixture.h"
#include "tests/support/EngineFixture.h"

namespace {

// Food enough for any order: the customers' maxOrder.
constexpr int LargestOrder = 5;

class RunTallyTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(1);
        manager = game::RestaurantManager::Instance();
        ASSERT_NE(manager, nullptr);
        tally.Observe(engine::Time::Now());
    }
    void Frame() {
        StepFrames(1);
        tally.Observe(engine::Time::Now());
    }
    game::RestaurantManager* manager = nullptr;
    game::RunTally tally;
};

TEST_F(RunTallyTest, CountsRisesOfTheBalancePurchasesAndTheFinishOnce) {
    manager->AdjustMoney(120);
    Frame();
    manager->AdjustMoney(-500);  // a payment is not money lost from the earnings
    Frame();
    manager->AdjustMoney(30);
    Frame();
    EXPECT_EQ(tally.MoneyEarned(), 150);

    manager->Data().UnlockCount += 2;  // two purchases in one frame
    Frame();
    ASSERT_EQ(tally.PurchaseTimes().size(), 2u);
    EXPECT_DOUBLE_EQ(tally.PurchaseTimes()[0], engine::Time::Now());
    EXPECT_FALSE(tally.FinishedAt().has_value());

    manager->Data().UnlockCount = static_cast<int32_t>(manager->unlockables.size());
    Frame();
    const double finished = engine::Time::Now();
    Frame();
    EXPECT_DOUBLE_EQ(tally.FinishedAt().value_or(-1.0), finished);
}

TEST_F(RunTallyTest, ACustomerWhoseOrderIsCompleteIsServedOnceWhileItWaitsAtTheHead) {
    manager->BuyUnlockable();  // the counter first
    const engine::Scene& scene = runtime->ActiveScene();
    game::CounterTable& counter =
        *scene.FindByPath("CounterArea/Counter")->GetComponent<game::CounterTable>();
    ASSERT_EQ(counter.UnlockLevel(), 1);
    for (int item = 0; item < LargestOrder; ++item) {
        counter.foodStack->AddToStack(*game::PoolManager::Instance()->SpawnObject("Food"));
    }
    game::PlayerController& player = *game::PlayerController::instance();
    player.flag = true;  // stays on the spot
    player.GetTransform().SetPosition(counter.workingSpot->GetTransform().Position());
    const game::CustomerController* first = nullptr;
    for (int frame = 0; frame < 60 * 60 && tally.Served() == 0; ++frame) {
        Frame();
        first = first != nullptr ? first : counter.QueuedCustomer(0);
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tally.Served(), 1);
    EXPECT_EQ(first->OrderCount(), 0);
    for (int frame = 0; frame < 60 * 10; ++frame) {
        Frame();  // no table yet: it stays at the head with its order complete
    }
    EXPECT_EQ(tally.Served(), 1);
    EXPECT_EQ(tally.Customers(), counter.QueueLength());
    EXPECT_GT(tally.Customers(), 1);
}

TEST_F(RunTallyTest, ACustomerHeldOnItsWayForAMinuteIsStuckOnceAndQueuingIsNot) {
    manager->BuyUnlockable();  // the counter: customers come in and queue
    const game::CounterTable& counter = *runtime->ActiveScene()
                                             .FindByPath("CounterArea/Counter")
                                             ->GetComponent<game::CounterTable>();
    // The first one in is held where it stands, on its way to the line.
    engine::NavAgent* held = nullptr;
    ASSERT_TRUE(StepUntil(
        [&] {
            Frame();
            const game::CustomerController* first = counter.QueuedCustomer(0);
            held = first != nullptr ? first->Owner().GetComponent<engine::NavAgent>() : nullptr;
            return held != nullptr && held->HasPath() && held->RemainingDistance() > 2.0f;
        },
        60 * 30));
    held->SetStopped(true);
    // Nobody serves: the others walk in and wait in line, which is not a stall. The held one
    // brakes to rest and is jostled by them for a few seconds more.
    for (int frame = 0; frame < static_cast<int>(game::RunTally::StuckSeconds + 30) * 60; ++frame) {
        Frame();
    }
    EXPECT_GT(counter.QueueLength(), 3);
    EXPECT_EQ(tally.StuckCustomers(), 1);
    EXPECT_EQ(tally.Stuck(), 1);
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Frame();
    }
    EXPECT_EQ(tally.StuckCustomers(), 1) << "one stall, counted once";
}

TEST_F(RunTallyTest, MoneyOnPilesCountsShownNotesAndHiddenMoneyOfEveryPile) {
    game::MoneyPile* pile = runtime->ActiveScene()
                                .FindByPath("CounterArea/Counter/MoneyPile")
                                ->GetComponent<game::MoneyPile>();
    ASSERT_NE(pile, nullptr);
    pile->Owner().SetActive(true);  // the counter is not bought yet: shown or not, it counts
    for (int note = 0; note < pile->maxPile + 10; ++note) {
        pile->AddMoney();
    }
    Frame();
    EXPECT_EQ(pile->HiddenMoney(), 10);
    EXPECT_EQ(tally.MoneyOnPiles(), pile->maxPile + 10);
}

TEST_F(RunTallyTest, ARestaurantFinishedBeforeTheRunIsFinishedAtZero) {
    game::RunTally fresh;
    manager->Data().UnlockCount = static_cast<int32_t>(manager->unlockables.size());
    fresh.Observe(engine::Time::Now());
    Frame();
    fresh.Observe(engine::Time::Now());
    EXPECT_DOUBLE_EQ(fresh.FinishedAt().value_or(-1.0), 0.0);
    EXPECT_TRUE(fresh.PurchaseTimes().empty());
}

TEST_F(RunTallyTest, AnEmployeeWhoseChoresGetNowhereForAMinuteIsStuckOnce) {
    manager->employeeTemplate = shipped->FindTemplate("Employee");
    manager->BuyUnlockable();  // the counter
    manager->BuyUnlockable();  // the burger machine, whose pile is food to fetch
    manager->SpawnEmployee();
    Frame();
    auto* employee = engine::FindObjectsOfType<game::EmployeeController>().back();
    engine::NavAgent& agent = *employee->Owner().GetComponent<engine::NavAgent>();
    agent.SetStopped(true);  // held where it stands: each chore is given up in turn
    game::ObjectPile& pile = *manager->FoodPiles().front();
    for (int item = 0; item < 3; ++item) {
        pile.AddObject(*game::PoolManager::Instance()->SpawnObject("Food"));
    }
    const int frames = static_cast<int>(game::RunTally::StuckSeconds * 60);
    for (int frame = 0; frame < frames - 60; ++frame) {
        Frame();
    }
    EXPECT_EQ(tally.StuckEmployees(), 0);
    for (int frame = 0; frame < 60 * 30; ++frame) {
        Frame();
    }
    EXPECT_EQ(tally.StuckEmployees(), 1) << "one stall, counted once";

    agent.SetStopped(false);
    for (int frame = 0; frame < 60 * 5; ++frame) {
        Frame();
    }
    EXPECT_LT(employee->SecondsWithoutProgress(), game::RunTally::StuckSeconds);
    EXPECT_EQ(tally.StuckEmployees(), 1);
}

// Drive-thru cars: only the car at the window counts, and only while the window could serve it.
class RunTallyCarTest : public testing_support::DriveThruFixture {
protected:
    void Run(double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            StepFrames(1);
            tally.Observe(engine::Time::Now());
        }
    }
    game::RunTally tally;
};

TEST_F(RunTallyCarTest, CarAtAWindowThatCouldServeButGivesNothingIsStuckOnce) {
    LoadRestaurant();
    tally.Observe(engine::Time::Now());
    Window().Unlock(false);
    ASSERT_TRUE(WaitForOrder());
    Window().baseInterval = 1000.0f;  // a window that never gets round to serving
    Window().Unlock(false);           // with a worker from level 2
    StockPackages(3);
    Run(5.0);
    Run(game::RunTally::StuckSeconds - 10.0);
    EXPECT_EQ(tally.StuckCars(), 0);
    Run(10.0);
    EXPECT_EQ(tally.StuckCars(), 1);
    Run(game::RunTally::StuckSeconds + 10.0);
    EXPECT_EQ(tally.StuckCars(), 1) << "counted once";

    // The bot's progress line counts it as the report does, though the bot never walked.
    game::AutoplayBot bot;
    const std::optional<std::string> line = bot.TakeProgressLine(tally);
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->find(" stuck 1 "), std::string::npos) << *line;
}

TEST_F(RunTallyCarTest, ACarWhoseOrderIsCompleteIsServedOnceWhileItWaitsAtTheWindow) {
    LoadRestaurant();
    tally.Observe(engine::Time::Now());
    Window().Unlock(false);
    Window().Unlock(false);  // with a worker from level 2
    ASSERT_TRUE(WaitForOrder());
    StockPackages(2 * maxOrder);
    const game::CarController* first = Car(0);
    ASSERT_TRUE(StepUntil(
        [&] {
            tally.Observe(engine::Time::Now());
            return first->OrderCount() <= 0;
        },
        60 * 30));
    const double lastPackageAt = engine::Time::Now();
    EXPECT_EQ(tally.CarsServed(), 1);
    Run(game::DriveThruCounter::SendOffSeconds / 2.0);  // still at the window, order complete
    EXPECT_EQ(Car(0), first);
    EXPECT_EQ(tally.CarsServed(), 1) << "counted once";
    ASSERT_EQ(tally.CarServeTimes().size(), 1u);
    EXPECT_DOUBLE_EQ(tally.CarServeTimes()[0], lastPackageAt);

    // The next car in the lane is a car of its own.
    ASSERT_TRUE(StepUntil(
        [&] {
            tally.Observe(engine::Time::Now());
            return tally.CarsServed() == 2;
        },
        60 * 30));
    Run(2.0);
    EXPECT_EQ(tally.CarsServed(), 2);
}

TEST_F(RunTallyCarTest, CarsWaitingForPackagesOrBehindAnotherCarAreNotStuck) {
    LoadRestaurant();
    tally.Observe(engine::Time::Now());
    Window().Unlock(false);
    Window().Unlock(false);  // a worker, but no packages
    Run(game::RunTally::StuckSeconds + 30.0);
    EXPECT_GT(Window().QueueLength(), 3);
    EXPECT_TRUE(Car(0)->HasOrder());
    EXPECT_EQ(tally.StuckCars(), 0);
}

}  // namespace
