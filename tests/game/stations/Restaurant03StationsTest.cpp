// The third restaurant as a player meets it: every purchase of its long list can be bought in
// order and the last one finishes it; each restaurant is dearer than the one before; its two
// counters both draw a line; and its floor plan keeps the walks that matter clear of the lines and
// the drive-thru's lane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiText.h"
#include "game/carrying/TrashBin.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/Seating.h"
#include "game/stations/UnlockableBuyer.h"
#include "game/stations/Waypoints.h"
#include "game/stations/Workstation.h"
#include "tests/game/stations/ShippedRestaurantFixture.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Both counters, the machines and the tables, as the scene names them.
const std::vector<std::string> Counters = {"CounterArea/Counter", "CounterArea/Counter2"};
// These are the stations that end at level 3, along with the counters. The staff desk is left out
// here and added by the walking test itself.
const std::vector<std::string> Machines = {"Kitchen/BurgerMachine",  "Kitchen/BurgerMachine2",
                                           "Kitchen/BurgerMachine3", "Kitchen/DonutFryer",
                                           "Kitchen/DonutFryer2",    "Kitchen/PackingTable",
                                           "DriveThru/DriveThru"};
constexpr int Tables = 9;

std::string TablePath(int table) {
    return "Dining/Table" + std::to_string(table);
}

// True when segments ab and cd cross on the floor (x, z).
bool CrossOnFloor(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d) {
    // The sign of this cross product tells on which side of the line p to q the point r lies, and
    // 0 means it is on the line. With p (0, 0), q (2, 0) and r (1, 1) as (x, z), it gives 2*1 -
    // 0*1 = 2; with r at (1, -1) it gives -2.
    auto side = [](engine::Vector3 p, engine::Vector3 q, engine::Vector3 r) {
        return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
    };
    const float d1 = side(c, d, a);
    const float d2 = side(c, d, b);
    const float d3 = side(a, b, c);
    const float d4 = side(a, b, d);
    // The ends of each segment must lie strictly on opposite sides of the other. For (0, 0) to (2,
    // 2) against (0, 2) to (2, 0) the four values are -4, 4, 4 and -4, so they cross. A segment
    // that merely touches the other, or runs along it, gives a 0 and does not count.
    return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
           ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

class Restaurant03StationsTest : public testing_support::ShippedRestaurantFixture {
protected:
    Restaurant03StationsTest()
        : ShippedRestaurantFixture("Restaurant03", engine::Vector3(5.5f, 0.0f, -1.0f)) {}
    // Buys in list order until `station` is shown.
    void BuyThrough(const std::string& station) {
        // Can be called more than once in a test: buying goes on from where the list stands, and
        // nothing is bought if the station is already shown. Each call adds the money again.
        RestaurantManager& manager = *RestaurantManager::Instance();
        manager.AdjustMoney(50000);
        // The loop stops at the station's first listing, so upgrades listed after it are not
        // bought.
        while (!Object(station).ActiveSelf()) {
            // The count of purchases made is also the index of the next one, so when it equals the
            // list's size there is nothing left to buy. Without this check a misspelt or unlisted
            // station would keep the loop asking for more.
            ASSERT_LT(manager.unlockCount(), static_cast<int>(manager.unlockables.size()))
                << station << " is not on the list";
            ASSERT_NO_FATAL_FAILURE(BuyNext());
        }
    }
};

TEST_F(Restaurant03StationsTest, EveryListedPurchaseCanBeBoughtInOrderAndTheLastFinishesIt) {
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.AdjustMoney(50000);
    // Just the first nine first listings are pinned. Later ones can be reordered without touching
    // this test, as long as these nine stay in front.
    const std::vector<std::string> firstListings = {
        "CounterArea/Counter",  "Kitchen/BurgerMachine", "Dining/Table1",
        "Dining/Table2",        "Dining/Table3",         "Kitchen/DonutFryer",
        "Kitchen/PackingTable", "DriveThru/DriveThru",   "CounterArea/StaffDesk"};
    std::vector<std::string> metInOrder;
    const int listed = static_cast<int>(manager.unlockables.size());
    for (int purchase = 0; purchase < listed; ++purchase) {
        SCOPED_TRACE(purchase);
        const Unlockable* station = manager.unlockables[static_cast<size_t>(purchase)].Get();
        ASSERT_NE(station, nullptr);
        // The size check stops recording once nine names are held; without it the comparison below
        // would fail on the tenth station.
        if (!station->Owner().ActiveSelf() && metInOrder.size() < firstListings.size()) {
            metInOrder.push_back(station->Owner().Path());
        }
        ASSERT_NO_FATAL_FAILURE(BuyNext());
    }
    EXPECT_EQ(metInOrder, firstListings) << "the first restaurant's tutorial order";
    EXPECT_TRUE(manager.Data().IsUnlocked);
    EXPECT_FALSE(Object("CounterArea/PayPoint").ActiveSelf());
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 100%");
    std::vector<std::string> topStations = Counters;
    topStations.insert(topStations.end(), Machines.begin(), Machines.end());
    for (const std::string& path : topStations) {
        EXPECT_EQ(Object(path).GetComponent<Unlockable>()->UnlockLevel(), 3) << path;
    }
    for (int table = 1; table <= Tables; ++table) {
        // Unlike Restaurant02, where tables 4 to 9 stay at level 1, all nine tables here are
        // upgraded once.
        EXPECT_EQ(Object(TablePath(table)).GetComponent<Seating>()->UnlockLevel(), 2)
            << TablePath(table);
    }
    EXPECT_EQ(manager.TrashBin(), Object("Kitchen/TrashBin").GetComponent<game::TrashBin>());
}

// Each restaurant is the bigger business after the one before: a longer list, every purchase
// dearer than the same purchase there, and dearer food.
TEST_F(Restaurant03StationsTest, EachRestaurantIsLongerAndDearerThanTheOneBefore) {
    struct Prices {
        std::vector<int32_t> purchases;
        int32_t counterItem;
        int32_t driveThruPackage;
    };
    // Reads a scene's prices without buying anything: the count of purchases is set to each index
    // in turn and the manager is asked for the price at that point. The count is left at the last
    // index, so nothing that depends on real progress should follow in the same scene.
    auto read = [&] {
        RestaurantManager& manager = *RestaurantManager::Instance();
        // The base prices are read from the components while the restaurant is still unbought, so
        // they do not depend on upgrades.
        Prices prices{{},
                      Object("CounterArea/Counter").GetComponent<CounterTable>()->basePrice,
                      Object("DriveThru/DriveThru").GetComponent<DriveThruCounter>()->basePrice};
        for (int32_t bought = 0; bought < static_cast<int32_t>(manager.unlockables.size());
             ++bought) {
            manager.unlockCount(bought);
            prices.purchases.push_back(manager.UnlockPrice());
        }
        return prices;
    };
    std::vector<Prices> restaurants;
    // The order matters, because each entry is later compared with the one just before it.
    for (const char* scene : {"Restaurant01", "Restaurant02", "Restaurant03"}) {
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene(scene));
        StepFrames(1);
        restaurants.push_back(read());
    }
    for (size_t later = 1; later < restaurants.size(); ++later) {
        // Index 1 is the second scene loaded, so the trace names Restaurant02 when later is 1.
        SCOPED_TRACE("Restaurant0" + std::to_string(later + 1));
        const Prices& before = restaurants[later - 1];
        const Prices& now = restaurants[later];
        EXPECT_GT(now.purchases.size(), before.purchases.size());
        // Prices are matched by position in the list, not by station. Purchases past the end of
        // the shorter, earlier list have no partner and are not compared.
        for (size_t purchase = 0; purchase < before.purchases.size(); ++purchase) {
            EXPECT_GT(now.purchases[purchase], before.purchases[purchase]) << purchase;
        }
        EXPECT_GT(now.counterItem, before.counterItem);
        EXPECT_GT(now.driveThruPackage, before.driveThruPackage);
    }
}

TEST_F(Restaurant03StationsTest, BothCountersDrawALineOnceBought) {
    ASSERT_NO_FATAL_FAILURE(BuyThrough("CounterArea/Counter2"));
    for (const std::string& path : Counters) {
        const CounterTable& counter = *Object(path).GetComponent<CounterTable>();
        // The limit is 7200 frames, two minutes at 60 frames a second, and each counter gets its
        // own. Waiting for two customers shows that a line forms, where one could be a lone
        // visitor.
        EXPECT_TRUE(StepUntil([&] { return counter.QueueLength() >= 2; }, 60 * 120))
            << path << " got no line through the entrance";
    }
}

// Lines are 1.4 apart so others can pass; walks from the tables to the bin never cut through a
// line, and every station's buying point and working spot can be walked to.
TEST_F(Restaurant03StationsTest, FloorPlanKeepsWalksToTheBinClearOfTheLines) {
    // Buying up to the last table puts the stations listed before it on the floor too, so the
    // walks are planned around them.
    ASSERT_NO_FATAL_FAILURE(BuyThrough(TablePath(Tables)));
    auto& navigation = runtime->GetService<engine::Navigation>();
    std::vector<std::vector<engine::Vector3>> lines;
    for (const std::string& path : Counters) {
        const CounterTable& counter = *Object(path).GetComponent<CounterTable>();
        // The points are copied into lines, since the crossing check needs both counters' lines
        // together after this loop.
        lines.push_back(counter.queuePoints->GetPoints());
        const std::vector<engine::Vector3>& line = lines.back();
        // There must be a spot for each customer the counter can hold in line; extra spots are
        // allowed.
        ASSERT_GE(line.size(), static_cast<size_t>(CounterTable::MaxCustomers)) << path;
        for (size_t spot = 0; spot + 1 < line.size(); ++spot) {
            // The limit is 0.01 under the intended 1.4, which leaves room for rounding in the
            // positions and the distance.
            EXPECT_GE(engine::Vec3::Distance(line[spot], line[spot + 1]), 1.39f)
                << path << " spot " << spot;
        }
    }
    const engine::Vector3 bin =
        RestaurantManager::Instance()->TrashBin()->GetTransform().Position();
    for (int table = 1; table <= Tables; ++table) {
        SCOPED_TRACE(TablePath(table));
        // The table's buying point stands for the place where someone at the table sets off.
        const engine::Vector3 from =
            Object(TablePath(table)).GetComponent<Seating>()->GetBuyingPoint();
        std::vector<engine::Vector3> walk;
        ASSERT_TRUE(navigation.FindPath(from, bin, walk));
        // The start is put in front so that the leg leaving the table is checked as well. Should
        // the path already begin there, the extra leg has no length, and such a leg cannot cross
        // anything because both its ends give the same side value.
        walk.insert(walk.begin(), from);
        // Adding 1 to the index, instead of taking 1 from the unsigned size, keeps the loop from
        // running when there are no points.
        for (size_t leg = 0; leg + 1 < walk.size(); ++leg) {
            for (const std::vector<engine::Vector3>& line : lines) {
                for (size_t spot = 0; spot + 1 < line.size(); ++spot) {
                    EXPECT_FALSE(CrossOnFloor(walk[leg], walk[leg + 1], line[spot], line[spot + 1]))
                        << "leg " << leg << " crosses a line at spot " << spot;
                }
            }
        }
    }
}

TEST_F(Restaurant03StationsTest, EveryStationCanBeReachedAndTheDriveThruLaneIsClear) {
    // Two calls are made so the test does not depend on which of the two stations is listed first;
    // the later call does nothing if its station is already shown.
    ASSERT_NO_FATAL_FAILURE(BuyThrough("DriveThru/DriveThru"));
    ASSERT_NO_FATAL_FAILURE(BuyThrough("Kitchen/DonutFryer2"));
    auto& navigation = runtime->GetService<engine::Navigation>();
    const engine::Vector3 start(1.0f, 0.0f, 2.5f);
    std::vector<std::string> stations = Counters;
    stations.insert(stations.end(), Machines.begin(), Machines.end());
    stations.push_back("CounterArea/StaffDesk");
    stations.push_back("Kitchen/TrashBin");
    for (const std::string& path : stations) {
        SCOPED_TRACE(path);
        std::vector<engine::Vector3> goals;
        // An object without an Unlockable has no buying point, so its own position is the goal.
        if (const Unlockable* station = Object(path).GetComponent<Unlockable>()) {
            goals.push_back(station->GetBuyingPoint());
        } else {
            goals.push_back(Object(path).GetTransform().Position());
        }
        // A workstation adds a second goal, because the place to buy it and the place to work at
        // it can be blocked separately.
        if (const Workstation* work = Object(path).GetComponent<Workstation>()) {
            goals.push_back(work->workingSpot->GetTransform().Position());
        }
        for (const engine::Vector3& goal : goals) {
            std::vector<engine::Vector3> corners;
            ASSERT_TRUE(navigation.FindPath(start, goal, corners));
            ASSERT_FALSE(corners.empty());
            // A path being found is not taken as proof of arrival, so its last corner is compared
            // with the goal. The list was checked for being empty first, as back() needs an
            // element.
            const engine::Vector3 end = corners.back();
            // Heights are set to 0 so a raised goal does not count as distance. A walk ending 1.0
            // from the goal across the floor passes, and one ending 1.5 away fails.
            EXPECT_LT(engine::Vec3::Distance(engine::Vector3(end.x, 0.0f, end.z),
                                             engine::Vector3(goal.x, 0.0f, goal.z)),
                      1.2f)
                << "the walk ends within reach of (" << goal.x << ", " << goal.z << ")";
        }
    }

    const DriveThruCounter& driveThru =
        *Object("DriveThru/DriveThru").GetComponent<DriveThruCounter>();
    // Checked after the purchases above, so the stations bought by then are standing when the
    // route is examined.
    ExpectClearCarRoute(driveThru);
}

}  // namespace
