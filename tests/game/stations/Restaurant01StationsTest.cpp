// The first restaurant's purchases as a player meets them: the pay point sells the counter
// first for 100, then the burger machine, which fills its pile; the counter's food stack takes
// what the player carries, and the progress panel moves with every purchase until the last
// one finishes the restaurant. The staff desk's panel hires, saved employees come back to work,
// and the drive-thru's window can be reached and its lane driven.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/TrashBin.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/people/EmployeeController.h"
#include "game/player/PlayerController.h"
#include "game/stations/BurgerMachine.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/Seating.h"
#include "game/stations/UnlockableBuyer.h"
#include "game/stations/Waypoints.h"
#include "game/ui/UpgradeHandler.h"
#include "tests/game/stations/ShippedRestaurantFixture.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

class Restaurant01StationsTest : public testing_support::ShippedRestaurantFixture {
protected:
    Restaurant01StationsTest()
        : ShippedRestaurantFixture("Restaurant01", engine::Vector3(0, 0, -4)) {}
    // Looks the pay point up on each call, so no reference is kept that a later scene load would
    // leave dangling.
    UnlockableBuyer& Buyer() {
        return *Object("CounterArea/PayPoint").GetComponent<UnlockableBuyer>();
    }
};

TEST_F(Restaurant01StationsTest, CounterThenBurgerMachineMakeFoodAPlayerCanDeliver) {
    // Both stations start hidden: a purchase is what switches a station's object on.
    EXPECT_FALSE(Object("Kitchen/BurgerMachine").ActiveSelf());
    EXPECT_FALSE(Object("CounterArea/Counter").ActiveSelf());
    // The offer is compared by component address, so the pay point must hold the counter in this
    // scene and not merely show its price.
    EXPECT_EQ(Buyer().ForSale(), Object("CounterArea/Counter").GetComponent<Unlockable>());
    EXPECT_EQ(Text("CounterArea/PayPoint/Hud/Anchor/Price"), "75");
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 0%");

    BuyNext();
    EXPECT_TRUE(Object("CounterArea/Counter").ActiveSelf());
    EXPECT_EQ(Text("CounterArea/PayPoint/Hud/Anchor/Price"), "80") << "79.5 rounds to 80";
    BuyNext();
    EXPECT_TRUE(Object("Kitchen/BurgerMachine").ActiveSelf());
    // 2 / 31 is 0.06451..., shown as a percentage with two decimals. A purchase added to the list
    // changes the total and with it this text.
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 6.45%") << "2 of 31 purchases";
    // Five seconds divided by the 1.5 s interval is 3.33, so three burgers are on the pile and a
    // fourth is under way.
    StepFrames(60 * 5);
    ObjectPile& pile = *Object("Kitchen/BurgerMachine/Pile").GetComponent<ObjectPile>();
    EXPECT_EQ(pile.Count(), 3) << "one burger every 1.5 s";

    ObjectStack& counter = *Object("CounterArea/Counter/Stack").GetComponent<ObjectStack>();
    // The stack is a child of the counter, so its own flag says nothing about the purchase; only
    // the whole chain of parents tells whether it is in play.
    EXPECT_TRUE(counter.Owner().ActiveInHierarchy());
    StandAt(pile.GetTransform().Position(), 60);
    // Read after standing at the pile, and left open apart from being above 0, since it depends on
    // how much the player can carry. The counter must then receive exactly this number.
    const int carried = player->Stack()->Count();
    EXPECT_GT(carried, 0);
    StandAt(engine::Vector3(-1.5f, 0.0f, 5.0f), 60);  // the kitchen side of the counter
    EXPECT_EQ(counter.Count(), carried);
    EXPECT_EQ(player->Stack()->Count(), 0);
    // 1000 - 75 - 80 = 845: the player pays the rounded price on the sign, not 79.5, and carrying
    // food to the counter has not earned anything yet.
    EXPECT_EQ(RestaurantManager::Instance()->GetMoney(), 1000 - 75 - 80);
}

TEST_F(Restaurant01StationsTest, EveryListedPurchaseCanBeBoughtInOrder) {
    RestaurantManager& manager = *RestaurantManager::Instance();
    // The starting money would not last through the whole list, and a purchase that cannot be paid
    // for would stall the loop below.
    manager.AdjustMoney(20000);
    // A first-time player meets each station in this order; its later listings raise its level.
    const std::vector<std::string> firstListings = {
        "CounterArea/Counter",  "Kitchen/BurgerMachine", "Dining/Table1",
        "Dining/Table2",        "Dining/Table3",         "Kitchen/DonutFryer",
        "Kitchen/PackingTable", "DriveThru/DriveThru",   "CounterArea/StaffDesk"};
    std::vector<std::string> metInOrder;
    const int listed = static_cast<int>(manager.unlockables.size());
    EXPECT_GE(listed, 28);
    for (int purchase = 0; purchase < listed; ++purchase) {
        SCOPED_TRACE(purchase);
        // The same station can appear at several places in the list; each further listing raises
        // its level by one.
        const Unlockable* station = manager.unlockables[static_cast<size_t>(purchase)].Get();
        ASSERT_NE(station, nullptr);
        // A station that is still hidden when its turn comes is met for the first time. Recording
        // stops after nine entries, so stations that appear later, such as the second burger
        // machine, are not compared.
        if (!station->Owner().ActiveSelf() && metInOrder.size() < firstListings.size()) {
            metInOrder.push_back(station->Owner().Path());
        }
        BuyNext();
    }
    EXPECT_EQ(metInOrder, firstListings);
    // Index 9 is the tenth listing, the first one after the nine new stations. It names the
    // counter again and takes it to level 2.
    EXPECT_EQ(manager.unlockables[static_cast<size_t>(firstListings.size())].Get(),
              Object("CounterArea/Counter").GetComponent<Unlockable>())
        << "then the counter's worker, who serves without the player";
    EXPECT_TRUE(manager.Data().IsUnlocked);
    // With nothing left to sell the pay point hides itself, so BuyNext must not be called once the
    // loop is through.
    EXPECT_FALSE(Object("CounterArea/PayPoint").ActiveSelf());
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 100%");
    // Machines and workstations end at the top of their models and serving rates.
    for (const char* path :
         {"CounterArea/Counter", "Kitchen/BurgerMachine", "Kitchen/BurgerMachine2",
          "Kitchen/DonutFryer", "Kitchen/PackingTable", "DriveThru/DriveThru"}) {
        // Level 3 means three listings each. Six stations at level 3 and six tables at level 2
        // take 18 + 12 = 30 purchases, and the staff desk makes it the 31 of the progress text.
        EXPECT_EQ(Object(path).GetComponent<Unlockable>()->UnlockLevel(), 3) << path;
    }
    for (int table = 1; table <= 6; ++table) {
        const std::string path = "Dining/Table" + std::to_string(table);
        game::Seating* seating = Object(path).GetComponent<game::Seating>();
        ASSERT_NE(seating, nullptr) << path;
        EXPECT_EQ(seating->UnlockLevel(), 2) << path;
    }
    EXPECT_NE(Object("Kitchen/TrashBin").GetComponent<game::TrashBin>(), nullptr);
    // The manager must know the very bin that stands in the scene, hence the comparison of
    // addresses.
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
    // Makes sure that the player is not the one who opens the door. Closer than this, the test
    // could pass without a customer.
    ASSERT_GT(engine::Vec3::Distance(player->GetTransform().Position(), door), 5.0f);
    float widest = 0.0f;
    // Waits up to 30 s for a customer to walk in, and leaves early once the leaf has swung 60
    // degrees. The widest angle is kept, because the leaf may already be closing again when the
    // loop ends.
    for (int frame = 0; frame < 60 * 30 && widest < 60.0f; ++frame) {
        StepFrames(1);
        const float angle = std::abs(leaf.LocalEulerAngles().y);
        // A swing to the other side may be reported as -70 or as 290 degrees. The absolute value
        // handles the first and 360 - 290 = 70 the second, so both directions count as the same
        // opening.
        widest = std::max(widest, angle > 180.0f ? 360.0f - angle : angle);
    }
    EXPECT_GE(widest, 60.0f) << "the door opened for a customer";
    EXPECT_TRUE(StepUntil(
        [&] {
            const float angle = std::abs(leaf.LocalEulerAngles().y);
            // Near the closed position the angle can read 0.5 or 359.5; the smaller of it and its
            // distance to 360 is 0.5 in both cases.
            return std::min(angle, 360.0f - angle) < 1.0f;
        },
        60 * 10))
        << "and shut again";
}

}  // namespace

namespace {

// What the drive-thru, the staff desk and the employees need of the floor plan and the panels.
class Restaurant01StaffTest : public Restaurant01StationsTest {
protected:
    // Buys in list order until `station` is bought.
    void BuyThrough(const std::string& station) {
        RestaurantManager& manager = *RestaurantManager::Instance();
        // Enough money for the way down the list, so that a price can't stop the loop before the
        // station is reached.
        manager.AdjustMoney(20000);
        const Unlockable* wanted = Object(station).GetComponent<Unlockable>();
        ASSERT_NE(wanted, nullptr) << station;
        // Ends at the station's first purchase, when its object becomes active, and leaves its
        // later level-ups unbought. If it is already active, nothing is bought.
        while (!Object(station).ActiveSelf()) {
            // Without this bound a station missing from the list would keep the loop running for
            // good.
            ASSERT_LT(manager.unlockCount(), static_cast<int>(manager.unlockables.size()))
                << station << " is not on the list";
            // A fatal failure inside a helper only returns from that helper. The wrapper passes it
            // on and so ends the loop; the tests wrap their calls of BuyThrough for the same
            // reason.
            ASSERT_NO_FATAL_FAILURE(BuyNext());
        }
    }
    engine::Vector2 CentreOf(const std::string& path) {
        const engine::UiRect* rect = Object(path).GetComponent<engine::UiRect>();
        // A fatal assertion can't be used in a function that returns a value, so a panel that is
        // not laid out is recorded here and the caller gets a point at -1, outside the screen.
        EXPECT_TRUE(rect != nullptr && rect->WasLaidOut()) << path << " is not shown";
        return rect != nullptr ? rect->LastScreenRect().Center() : engine::Vector2(-1.0f);
    }
    void Tap(engine::Vector2 at) {
        // Press and release carry the same pointer number and position, which makes them one tap
        // and not a drag. The frame afterwards lets the game act on it.
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, at});
        StepFrames(1);
    }
    static std::vector<EmployeeController*> Employees() {
        return engine::FindObjectsOfType<EmployeeController>(false);
    }

    static constexpr const char* Desk = "CounterArea/StaffDesk";
    static constexpr const char* Zone = "CounterArea/StaffDesk/PanelZone";
    static constexpr const char* Panel = "Canvas/StaffPanel";
};

TEST_F(Restaurant01StaffTest, StaffDeskShowsItsPanelWhileThePlayerStandsThereAndHiresFromIt) {
    ASSERT_NO_FATAL_FAILURE(BuyThrough(Desk));
    const engine::Vector3 zone = Object(Zone).GetTransform().Position();
    // Buying the desk moves the pay point to its next place. If that lay within the zone, standing
    // at the desk would also pay for the next purchase.
    EXPECT_GT(
        engine::Vec3::Distance(Object("CounterArea/PayPoint").GetTransform().Position(), zone),
        1.5f)
        << "the pay point's next spot is clear of the panel's zone";
    EXPECT_FALSE(Object(Panel).ActiveSelf());

    StandAt(zone, 3);
    ASSERT_TRUE(Object(Panel).ActiveInHierarchy());
    std::vector<Upgrade> sold;
    for (const UpgradeHandler* row : engine::FindObjectsOfType<UpgradeHandler>(false)) {
        // Other panels can hold upgrade rows too, so only direct children of this panel's window
        // are counted.
        if (row->Owner().GetTransform().Parent() ==
            &Object(std::string(Panel) + "/Window").GetTransform()) {
            sold.push_back(row->upgradeType);
        }
    }
    // The order counts as well, since two vectors are equal only if their elements match one by
    // one.
    EXPECT_EQ(sold, (std::vector<Upgrade>{Upgrade::EmployeeAmount, Upgrade::EmployeeSpeed,
                                          Upgrade::EmployeeCapacity}));

    RestaurantManager& manager = *RestaurantManager::Instance();
    // Fatal, because hired[0] below is taken to be the employee that this tap brought in.
    ASSERT_TRUE(Employees().empty());
    Tap(CentreOf(std::string(Panel) + "/Window/EmployeeAmount/BuyButton"));
    EXPECT_EQ(manager.GetUpgradeLevel(Upgrade::EmployeeAmount), 1);
    const std::vector<EmployeeController*> hired = Employees();
    ASSERT_EQ(hired.size(), 1u);
    const engine::Vector3 point = Object("Kitchen/EmployeePoint").GetTransform().Position();
    // New employees appear somewhere within a radius around the point, not on it. The extra 0.01
    // absorbs rounding at the rim.
    EXPECT_LE(engine::Vec3::Distance(hired[0]->GetTransform().Position(), point),
              manager.employeeSpawnRadius + 0.01f);

    StandAt(engine::Vector3(-6.0f, 0.0f, -3.0f), 3);
    EXPECT_FALSE(Object(Panel).ActiveSelf()) << "leaving the desk hides the panel";
}

TEST_F(Restaurant01StaffTest, StaffPanelSwallowsTouchesUntilClosedThenTheJoystickWalksAway) {
    ASSERT_NO_FATAL_FAILURE(BuyThrough(Desk));
    StandAt(Object(Zone).GetTransform().Position(), 3);
    ASSERT_TRUE(Object(Panel).ActiveInHierarchy());
    player->flag = false;  // the joystick walks it from here
    // Both drags are measured from this one position, so the second distance is the way from the
    // desk and not from wherever the first drag ended.
    const engine::Vector3 before = player->GetTransform().Position();
    // Low on the screen, on the blocker beneath the window: a joystick would start here.
    const engine::Vector2 thumb(270.0f, 900.0f);
    // Presses, pulls 80 units to the right, holds for one second and lets go. The release must
    // come before the next drag, because both use pointer 1.
    auto drag = [&] {
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, thumb});
        engine::Ui::HandlePointer(
            {engine::PointerEvent::Kind::Move, 1, thumb + engine::Vector2(80.0f, 0.0f)});
        StepFrames(60);
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, thumb});
        StepFrames(1);
        return engine::Vec3::Distance(player->GetTransform().Position(), before);
    };
    // The first call has to come before the close button is tapped: the same gesture is tried with
    // the panel open and then closed, so the panel is the only difference.
    EXPECT_LT(drag(), 0.05f) << "the open panel kept the touch from the joystick";
    Tap(CentreOf(std::string(Panel) + "/Window/CloseButton"));
    EXPECT_FALSE(Object(Panel).ActiveSelf());
    // More than 1 unit within the second of holding, against less than 0.05 before. It also takes
    // the player out of the zone, which the last check relies on.
    EXPECT_GT(drag(), 1.0f) << "closed, the joystick walks the player off the desk's zone";
    EXPECT_FALSE(Object(Panel).ActiveSelf()) << "and leaving does not bring it back";
}

TEST_F(Restaurant01StaffTest, SavedEmployeesAreHiredAtTheStartAndGoToWork) {
    RestaurantData record("Restaurant01", 500);
    // Five purchases end before the staff desk, the ninth new station, so the employees have to
    // come from the save alone and not from the desk's panel.
    record.UnlockCount = 5;  // the counter, the burger machine and the first three tables
    record.EmployeeAmount = 2;
    // Saved before the scene is loaded, because the restaurant takes its state from the record as
    // it starts.
    ASSERT_TRUE(SaveSystem::SaveData(record, "Restaurant01"));
    ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
    // One frame lets the loaded objects start, which is when the saved employees are brought in.
    StepFrames(1);
    const std::vector<EmployeeController*> hired = Employees();
    ASSERT_EQ(hired.size(), 2u);
    ObjectStack& counter = *Object("CounterArea/Counter/Stack").GetComponent<ObjectStack>();
    // The player carries nothing in this test, so food on the counter has to be the employees'
    // work. One item is enough, and a minute leaves time for baking and for the walk.
    EXPECT_TRUE(StepUntil([&] { return counter.Count() > 0; }, 60 * 60))
        << "the employees carried the burger machine's food to the counter";
}

TEST_F(Restaurant01StaffTest, PlayerCanReachTheDriveThruAndNothingStandsInItsLane) {
    // The packing table comes before the drive-thru in the list, so it is bought on the way and
    // its pile exists for the third goal.
    ASSERT_NO_FATAL_FAILURE(BuyThrough("DriveThru/DriveThru"));
    const DriveThruCounter& driveThru =
        *Object("DriveThru/DriveThru").GetComponent<DriveThruCounter>();
    const engine::Vector3 start = player->GetTransform().Position();
    auto& navigation = runtime->GetService<engine::Navigation>();
    struct Goal {
        const char* what;
        engine::Vector3 where;
    };
    const ObjectPile* packages = RestaurantManager::Instance()->PackagePile();
    ASSERT_NE(packages, nullptr);
    for (const Goal& goal :
         {Goal{"working spot", driveThru.workingSpot->GetTransform().Position()},
          Goal{"package stack", driveThru.packageStack->GetTransform().Position()},
          Goal{"packing table's pile", packages->GetTransform().Position()}}) {
        SCOPED_TRACE(goal.what);
        std::vector<engine::Vector3> corners;
        // A path alone proves little, since it may stop short of a goal that stands inside an
        // obstacle. That is why its last corner is measured against the goal below.
        ASSERT_TRUE(navigation.FindPath(start, goal.where, corners));
        ASSERT_FALSE(corners.empty());
        const engine::Vector3 end = corners.back();
        // Heights are set to 0 on both sides, so that a stack on top of a counter is judged by its
        // distance along the floor.
        EXPECT_LT(engine::Vec3::Distance(engine::Vector3(end.x, 0.0f, end.z),
                                         engine::Vector3(goal.where.x, 0.0f, goal.where.z)),
                  0.9f)
            << "the walk ends within reach of its zone";
    }

    // Run last, with the stations up to the drive-thru already standing, so that anything they put
    // in the lane is in place when the route is checked.
    ExpectClearCarRoute(driveThru);
}

}  // namespace
