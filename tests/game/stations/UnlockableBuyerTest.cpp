// The pay point: step sizes, paying exactly the price, stored amounts, the balance running
// out, the tutorial arrow and camera tour, and the coins.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "game/core/PoolManager.h"
#include "game/stations/Unlockable.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/game/stations/StationFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Drives the pay point through whole purchases by standing the player on it, stepping frames and
// comparing balance, stored amount, label, fill and arrow. A typical test adjusts a Restaurant,
// loads it, stands on the buyer and waits with Bought or a fixed number of frames. State kept
// outside the scene is part of several cases: the saved record carries the paid amount, and the
// "Count" setting carries the tutorial step. Both must be written before LoadRestaurant to affect
// the start. Frame counts are read as time at 60 frames to the second.
class UnlockableBuyerTest : public testing_support::StationFixture {
protected:
    // `count` is the total since the record began, replayed purchases included. Waiting ends on
    // the frame that reaches it, with the player still standing where the test put it.
    bool Bought(int count) {
        return StepUntil([&]() { return Manager().unlockCount() >= count; });
    }
    bool Arrow() { return Object("Buyer/Arrow").ActiveSelf(); }
};

TEST_F(UnlockableBuyerTest, StepIsOnePercentOfThePriceRoundedHalfToEvenAndNeverPastWhatIsLeft) {
    struct Case {
        int32_t price;
        int64_t money;
        int32_t remaining;
        int32_t step;
    };
    const Case cases[] = {
        {75, 1000, 75, 1},    // 0.75 rounds up, and a step is at least 1
        {150, 1000, 150, 2},  // 1.5 to the even 2
        {250, 1000, 250, 2},  // 2.5 to the even 2
        {350, 1000, 350, 4},  // 3.5 to the even 4
        {350, 3, 350, 3},     // the balance caps the step
        {350, 1000, 2, 2},    // the last step is cut to what remains
        {10, 1000, 10, 1},    // 0.1 is raised to 1
        {100000, 1000, 100000, 1000},
    };
    for (const Case& c : cases) {
        // 0.03 / 3.0 gives the one percent: a price of 350 makes 3.5, rounded to 4, which is then
        // cut to the balance and to what remains.
        EXPECT_EQ(UnlockableBuyer::StepAmount(0.03f, 3.0f, c.price, c.money, c.remaining), c.step)
            << "price " << c.price << ", money " << c.money << ", remaining " << c.remaining;
    }
}

// At 350 each step is 4, so 87 steps pay 348 and the last one pays 2. Without that cut the balance
// would end at 648, not 650.
TEST_F(UnlockableBuyerTest, StandingOnThePayPointPaysExactlyThePriceAndBuysOnce) {
    Restaurant restaurant;
    restaurant.baseUnlockPrice = 350;
    LoadRestaurant(restaurant);
    EXPECT_EQ(PriceText(), "350");
    EXPECT_FLOAT_EQ(Fill(), 0.0f) << "the fill shows the paid share from the start";
    StandOnBuyer();
    ASSERT_TRUE(Bought(1));
    EXPECT_EQ(Manager().GetMoney(), 1000 - 350) << "steps of 4 end with a step of 2, not 4";
    EXPECT_TRUE(Object("S0").ActiveSelf());
    // The amount starts over for S1. It stays 0 because the pay point has moved to x 10 while the
    // player still stands at x 5, outside the trigger.
    EXPECT_EQ(Manager().PaidAmount(), 0);
    EXPECT_EQ(Buyer().ForSale(), &Get<Unlockable>("S1"));
    EXPECT_EQ(Object("Buyer").GetTransform().Position(), engine::Vector3(10, 0, 0));
    EXPECT_EQ(Buyer().UnlockPrice(), 385);
}

// One percent of 350 would be a step of 4, but the balance caps it at 3. The two seconds that
// follow must not push the balance below 0 or complete the purchase.
TEST_F(UnlockableBuyerTest, BalanceSmallerThanAStepIsPaidWholeAndTheStationStaysForSale) {
    Restaurant restaurant;
    restaurant.baseUnlockPrice = 350;
    restaurant.startingMoney = 3;
    LoadRestaurant(restaurant);
    StandOnBuyer();
    StepFrames(120);
    EXPECT_EQ(Manager().GetMoney(), 0);
    EXPECT_EQ(Manager().PaidAmount(), 3);
    EXPECT_EQ(Manager().unlockCount(), 0);
    EXPECT_EQ(PriceText(), "347");
    EXPECT_FLOAT_EQ(Fill(), 3.0f / 350.0f);
}

TEST_F(UnlockableBuyerTest, EmptyBalancePaysNothingButStillTakesTheTutorialStep) {
    Restaurant restaurant;
    restaurant.startingMoney = 0;
    LoadRestaurant(restaurant);
    ASSERT_TRUE(Arrow());
    StandOnBuyer();
    StepFrames(60);
    EXPECT_EQ(Manager().PaidAmount(), 0);
    EXPECT_EQ(Manager().unlockCount(), 0);
    EXPECT_FALSE(Arrow());
    // The default of -1 tells a missing key from a stored number, so 1 proves the step was counted
    // although nothing was paid.
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt("Count", -1), 1);
}

// Covers an amount equal to the price and one above it. With 90 stored against 75 the label must
// stop at 0 and not show -15, and the balance of 500 stays whole.
TEST_F(UnlockableBuyerTest, StoredAmountAtOrAboveThePriceBuysOnEntryWithoutChargingAgain) {
    for (const int32_t stored : {75, 90}) {
        SCOPED_TRACE(stored);
        RestaurantData record("Restaurant01", 500);
        record.PaidAmount = stored;  // paid before a content update lowered the price to 75
        SaveRecord(record);
        LoadRestaurant(Restaurant{});
        EXPECT_EQ(PriceText(), "0");
        StandOnBuyer();
        ASSERT_TRUE(Bought(1));
        EXPECT_EQ(Manager().GetMoney(), 500);
        EXPECT_TRUE(Object("S0").ActiveSelf());
        PlacePlayer(Away);
        // Clears the saved purchase, so the next pass rests on just the record it writes itself.
        std::filesystem::remove(SaveSystem::PathOf("Restaurant01"));
    }
}

TEST_F(UnlockableBuyerTest, HalfPaidStationKeepsItsAmountAfterLeavingAndAfterReloading) {
    Restaurant restaurant;
    restaurant.baseUnlockPrice = 200;
    LoadRestaurant(restaurant);
    StandOnBuyer();
    // Steps of 2 over 50 frames leave the amount well short of 200, which the two checks below
    // make sure of before the test relies on it.
    StepFrames(50);
    PlacePlayer(Away);
    const int32_t paid = Manager().PaidAmount();
    ASSERT_GT(paid, 0);
    ASSERT_LT(paid, 200);
    StepFrames(30);
    EXPECT_EQ(Manager().PaidAmount(), paid) << "nothing is paid once the player has left";
    EXPECT_EQ(Manager().GetMoney(), 1000 - paid);

    // Writes the amount to the stored record, because the second load rebuilds the manager and the
    // buyer from there.
    Manager().SaveRecord();
    LoadRestaurant(restaurant);
    EXPECT_EQ(Buyer().PaidAmount(), paid);
    EXPECT_FLOAT_EQ(Fill(), static_cast<float>(paid) / 200.0f);
    EXPECT_EQ(PriceText(), std::to_string(200 - paid));
}

TEST_F(UnlockableBuyerTest, ReplayedPurchasesAreShownWithoutAnimationAndTheNextIsForSale) {
    RestaurantData record("Restaurant01", 500);
    // One purchase is replayed for S0, so the 20 paid belongs to S1, whose price is 80.
    record.UnlockCount = 1;
    record.PaidAmount = 20;
    SaveRecord(record);
    LoadRestaurant(Restaurant{});
    EXPECT_TRUE(Object("S0").ActiveSelf());
    EXPECT_FALSE(Object("S1").ActiveSelf()) << "a station not yet bought stays hidden";
    EXPECT_EQ(Get<Unlockable>("S0").UnlockLevel(), 1);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0) << "no punch on a replay";
    EXPECT_EQ(Buyer().ForSale(), &Get<Unlockable>("S1"));
    EXPECT_EQ(PriceText(), "60");  // 80 - 20
}

TEST_F(UnlockableBuyerTest, StandingOnPaysOneStationAfterAnotherUntilEverythingIsBought) {
    Restaurant restaurant;  // both sold from one spot, so the pay point stays under the player
    // The buying point is local to its station: 10 - 5 puts S1's pay point at x 5, where S0 is
    // sold too. The player never leaves the trigger between the two purchases.
    restaurant.stations =
        R"({"name": "S0", "position": [5, 0, 0], "components": [{"type": "Unlockable"}]},
           {"name": "S1", "position": [10, 0, 0], "components": [
               {"type": "Unlockable", "buyingPoint": [-5, 0, 0]}]})";
    LoadRestaurant(restaurant);
    StandOnBuyer();
    ASSERT_TRUE(Bought(2));
    EXPECT_EQ(Manager().GetMoney(), 1000 - 75 - 80);
    EXPECT_TRUE(Manager().Data().IsUnlocked);
    EXPECT_FALSE(Object("Buyer").ActiveSelf());
}

// The arrow goes away as soon as the player steps on. After the purchase 51 frames are still under
// a second and 71 are past it, so the two groups of checks bracket the delay.
TEST_F(UnlockableBuyerTest, TutorialPurchaseBringsTheArrowBackWithATourOneSecondLater) {
    LoadRestaurant(Restaurant{});
    int tours = 0;
    Buyer().OnCameraTour.Subscribe(Object("Player"), [&tours]() { ++tours; });
    StandOnBuyer();
    EXPECT_FALSE(Arrow());
    ASSERT_TRUE(Bought(1));
    PlacePlayer(Away);
    StepFrames(50);
    EXPECT_EQ(tours, 0);
    EXPECT_FALSE(Arrow());
    StepFrames(20);
    EXPECT_EQ(tours, 1);
    EXPECT_TRUE(Arrow());
    EXPECT_FALSE(Buyer().ArrowAnim);
}

// Nothing subscribes to OnCameraTour here, so the arrow's return must not depend on a listener
// answering.
TEST_F(UnlockableBuyerTest, TutorialPurchaseWithoutACameraSwitcherStillCompletes) {
    LoadRestaurant(Restaurant{});
    StandOnBuyer();
    ASSERT_TRUE(Bought(1));
    PlacePlayer(Away);
    StepFrames(70);
    EXPECT_TRUE(Arrow());
}

TEST_F(UnlockableBuyerTest, SeventhTutorialStepHidesTheArrowForGoodAndPlaysNoTour) {
    // Stored before loading, so that stepping on the pay point is what turns 6 into 7. The 91
    // frames after the purchase pass the one second at which a tour would start.
    engine::SettingsStore::Shared().SetInt("Count", 6);
    LoadRestaurant(Restaurant{});
    int tours = 0;
    Buyer().OnCameraTour.Subscribe(Object("Player"), [&tours]() { ++tours; });
    ASSERT_TRUE(Arrow());
    StandOnBuyer();
    ASSERT_TRUE(Bought(1));
    PlacePlayer(Away);
    StepFrames(90);
    EXPECT_EQ(tours, 0);
    EXPECT_FALSE(Arrow());
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt("Count", -1), 7);

    LoadRestaurant(Restaurant{});
    EXPECT_FALSE(Arrow()) << "from the seventh step on the arrow starts hidden";
}

TEST_F(UnlockableBuyerTest, EachStepFliesACoinFromThePoolThatComesBack) {
    LoadRestaurant(Restaurant{});
    PoolManager& pool = *PoolManager::Instance();
    ASSERT_EQ(pool.QueuedCount("Money"), 4u);
    StandOnBuyer();
    // Long enough for a first step to take a coin, yet short enough that not all are back in the
    // queue.
    StepFrames(4);
    EXPECT_LT(pool.QueuedCount("Money"), 4u) << "coins are in the air";
    PlacePlayer(Away);
    StepFrames(60);
    EXPECT_EQ(pool.QueuedCount("Money"), 4u) << "every coin landed and went back";
}

TEST_F(UnlockableBuyerTest, PaymentGoesOnWhenThereAreNoCoinsToFly) {
    LoadRestaurant(Restaurant{});
    engine::Destroy(*PoolManager::Instance());  // content needs a coin pool; its loss is a guard
    // Runs a frame so the pool is gone before the payment starts.
    StepFrames(1);
    StandOnBuyer();
    ASSERT_TRUE(Bought(1));
    EXPECT_EQ(Manager().GetMoney(), 1000 - 75);
}

// A 0.03 s wait ends on every second frame, so one payment makes about 30 steps of 10 in 60
// frames, near 300. A second payment running beside the first would reach about 600 and break the
// upper bound.
TEST_F(UnlockableBuyerTest, ComingBackDuringAPaymentGoesOnAtTheSamePace) {
    Restaurant restaurant;
    restaurant.baseUnlockPrice = 1000;  // steps of 10
    restaurant.startingMoney = 5000;
    LoadRestaurant(restaurant);
    StandOnBuyer();
    PlacePlayer(Away);
    StandOnBuyer();  // back before the payment's next step
    const int32_t before = Manager().PaidAmount();
    StepFrames(60);
    const int32_t perSecond = Manager().PaidAmount() - before;
    EXPECT_GE(perSecond, 250);
    EXPECT_LE(perSecond, 310) << "one step every 0.03 s at most, not two";
}

}  // namespace
