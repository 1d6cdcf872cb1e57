// The drive-thru car: it drives through every lane point to its slot, orders once at the
// window within 1 to maxOrder - 1 packages, shows what is left on the package bubble, sends
// each package to a point above it and back to the pool, and a move-up that overlaps its drive
// still ends at its slot with exactly one order. A move of no length keeps the heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "game/stations/Waypoints.h"
#include "tests/game/stations/DriveThruFixture.h"

namespace {

using game::CarController;

constexpr float Near = 1e-3f;  // world units

class CarControllerTest : public testing_support::DriveThruFixture {
protected:
    // A car made by hand at `where`, queued at `slot` on the fixture's lane; the window
    // itself stays closed, so it makes none of its own.
    CarController& MakeCar(int slot, engine::Vector3 where = SpawnPosition,
                           engine::Quaternion facing = engine::Quat::Identity()) {
        engine::SceneObject* copy =
            engine::Instantiate(content->FindTemplate("Car"), where, facing);
        EXPECT_NE(copy, nullptr);
        auto& car = *copy->GetComponent<CarController>();
        car.Init(*Object("DriveThru/Lane").GetComponent<game::Waypoints>(),
                 Object("DriveThru/Exit"), slot);
        return car;
    }
    engine::Vector3 At(const CarController& car) { return car.GetTransform().Position(); }
    engine::SceneObject* Package() { return game::PoolManager::Instance()->SpawnObject("Package"); }
};

TEST_F(CarControllerTest, OnlyCarDrivesThroughEveryLanePointAndOrdersAtTheWindow) {
    LoadRestaurant();
    CarController& car = MakeCar(0);
    std::vector<float> closest(game::DriveThruCounter::MaxCars, 1e9f);
    ASSERT_TRUE(StepUntil(
        [&] {
            for (size_t point = 0; point < closest.size(); ++point) {
                closest[point] = std::min(
                    closest[point], engine::Vec3::Distance(At(car), Slot(static_cast<int>(point))));
            }
            return car.HasOrder();
        },
        60 * 10));
    for (size_t point = 0; point < closest.size(); ++point) {
        EXPECT_LT(closest[point], Near) << "lane point " << point;
    }
    EXPECT_LT(engine::Vec3::Distance(At(car), Slot(0)), Near);
    EXPECT_EQ(Bubble().Displayer(), &car.Owner());
    EXPECT_EQ(BubbleText(), std::to_string(car.OrderCount()));
}

TEST_F(CarControllerTest, CarsWaitAtTheirSlotsInTheOrderTheyCameAndOnlyTheFirstOrders) {
    LoadRestaurant();
    Window().baseInterval = 0.5f;  // a car each 0.5 s
    Window().Unlock(false);
    ASSERT_TRUE(StepUntil([&] { return Window().QueueLength() == 3; }, 60 * 5));
    StepFrames(60 * 3);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const CarController& car = *Car(slot);
        EXPECT_EQ(car.QueueNumber(), slot);
        EXPECT_LT(engine::Vec3::Distance(At(car), Slot(slot)), Near);
        EXPECT_EQ(car.HasOrder(), slot == 0);
        EXPECT_FALSE(car.IsDriving());
    }
}

TEST_F(CarControllerTest, OrdersAtLeastOneAndFewerThanMaxOrder) {
    struct Case {
        int maxOrder, largest;
    };
    // 1 and below leave no whole number below maxOrder: such a car still orders one.
    LoadRestaurant();
    for (const Case& test : {Case{2, 1}, Case{1, 1}, Case{0, 1}, Case{-3, 1}, Case{5, 4}}) {
        SCOPED_TRACE(test.maxOrder);
        std::vector<int> seen;
        for (int car = 0; car < 24; ++car) {
            CarController& made = MakeCar(0);
            made.maxOrder = test.maxOrder;
            ASSERT_TRUE(StepUntil([&] { return made.HasOrder(); }, 60 * 10));
            seen.push_back(made.OrderCount());
            engine::Destroy(made.Owner());
        }
        EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 1);
        EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), test.largest);
    }
}

TEST_F(CarControllerTest, TwoPackageOrderShowsOneLeftThenHidesTheBubble) {
    maxOrder = 3;  // 1 or 2
    LoadRestaurant();
    CarController* car = nullptr;
    for (int tries = 0; tries < 20 && car == nullptr; ++tries) {
        CarController& made = MakeCar(0);
        ASSERT_TRUE(StepUntil([&] { return made.HasOrder(); }, 60 * 10));
        if (made.OrderCount() == 2) {
            car = &made;
        } else {
            engine::Destroy(made.Owner());
        }
    }
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(BubbleText(), "2");
    car->FillOrder(*Package());
    EXPECT_EQ(car->OrderCount(), 1);
    EXPECT_TRUE(Bubble().IsShown());
    EXPECT_EQ(Bubble().Displayer(), &car->Owner());
    EXPECT_EQ(BubbleText(), "1");
    car->FillOrder(*Package());
    EXPECT_EQ(car->OrderCount(), 0);
    EXPECT_FALSE(Bubble().IsShown());
}

TEST_F(CarControllerTest, PackageLandsAboveWhereTheCarWasAndIsBackInThePoolHalfASecondLater) {
    maxOrder = 2;
    LoadRestaurant();
    CarController& car = MakeCar(0);
    ASSERT_TRUE(StepUntil([&] { return car.HasOrder(); }, 60 * 10));
    engine::SceneObject& package = *Package();
    const size_t waiting = game::PoolManager::Instance()->QueuedCount("Package");
    const engine::Vector3 handOver = At(car);
    car.FillOrder(package);
    car.Leave();  // the car drives off at once: the package still flies to where it was
    StepFrames(27);
    EXPECT_TRUE(package.ActiveSelf()) << "still in the air";
    StepFrames(4);
    EXPECT_FALSE(package.ActiveSelf());
    EXPECT_EQ(game::PoolManager::Instance()->QueuedCount("Package"), waiting + 1);
    EXPECT_LT(engine::Vec3::Distance(package.GetTransform().Position(),
                                     handOver + engine::Vector3(0.0f, 3.0f, 0.0f)),
              Near);
}

TEST_F(CarControllerTest, LeavingCarDrivesToTheExitAndRemovesItself) {
    LoadRestaurant();
    CarController& car = MakeCar(0);
    ASSERT_TRUE(StepUntil([&] { return car.HasOrder(); }, 60 * 10));
    const engine::ObjectRef made(&car.Owner());
    car.Leave();
    ASSERT_TRUE(StepUntil([&] { return made.Get() == nullptr; }, 60 * 5));
}

// A move-up that comes while the car is still driving: at once, on the last leg, and the
// frame it would have reached its old slot. It still drives through every lane point, ends
// at the window and orders exactly once.
TEST_F(CarControllerTest, MoveUpOverlappingTheDriveEndsAtTheWindowWithOneOrder) {
    struct Case {
        const char* name;
        int framesBefore;  // driving in toward slot 1 for this long before the move-up
    };
    LoadRestaurant();
    // From the entry: 4 units to the last point, then 16 more to slot 1, at 20 units a second.
    const std::vector<Case> cases = {{"same frame as made", 0},
                                     {"on the way in", 20},
                                     {"on the last leg", 58},
                                     {"arriving", 61}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CarController& car = MakeCar(1);
        std::vector<float> closest(game::DriveThruCounter::MaxCars, 1e9f);
        auto track = [&] {
            for (size_t point = 0; point < closest.size(); ++point) {
                closest[point] = std::min(
                    closest[point], engine::Vec3::Distance(At(car), Slot(static_cast<int>(point))));
            }
        };
        for (int frame = 0; frame < test.framesBefore; ++frame) {
            StepFrames(1);
            track();
        }
        car.UpdateQueue();
        ASSERT_TRUE(StepUntil(
            [&] {
                track();
                return car.HasOrder();
            },
            60 * 5));
        for (size_t point = 0; point < closest.size(); ++point) {
            EXPECT_LT(closest[point], Near) << "drove past lane point " << point;
        }
        const int ordered = car.OrderCount();
        StepFrames(120);
        EXPECT_EQ(car.OrderCount(), ordered) << "ordered again";
        EXPECT_EQ(car.QueueNumber(), 0);
        EXPECT_EQ(car.CurrentWaypointIndex(), 0);
        EXPECT_FALSE(car.IsDriving());
        EXPECT_LT(engine::Vec3::Distance(At(car), Slot(0)), Near);
        engine::Destroy(car.Owner());
        StepFrames(1);
    }
}

TEST_F(CarControllerTest, MoveOfNoLengthKeepsTheHeadingAndStillCompletes) {
    LoadRestaurant();
    const engine::Quaternion facing = engine::Quat::Euler(0.0f, 90.0f, 0.0f);
    // Made on the lane's last point: its first move goes nowhere.
    CarController& waits = MakeCar(9, Slot(9), facing);
    CarController& drivesOn = MakeCar(8, Slot(9), facing);
    StepFrames(60);
    EXPECT_FALSE(waits.IsDriving());
    EXPECT_LT(engine::Quat::Angle(waits.GetTransform().Rotation(), facing), 0.01f);
    EXPECT_LT(engine::Vec3::Distance(At(waits), Slot(9)), Near);
    EXPECT_LT(engine::Vec3::Distance(At(drivesOn), Slot(8)), Near) << "the arrival step ran";
}

}  // namespace
