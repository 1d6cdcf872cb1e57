// The second restaurant's purchases as a player meets them: every listed purchase can be
// bought in order and the last one finishes the restaurant, with both counters' stacks
// offered to the people who carry food.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/UiText.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/TrashBin.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/stations/Seating.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/game/stations/ShippedRestaurantFixture.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Each test starts from the Restaurant02 scene, with lookups such as Object and Text and the
// buying step BuyNext coming from the base fixture. The purchases are made in list order, because
// the manager's list decides what the next one is.
class Restaurant02StationsTest : public testing_support::ShippedRestaurantFixture {
protected:
    Restaurant02StationsTest()
        : ShippedRestaurantFixture("Restaurant02", engine::Vector3(0, 0, 10)) {}
};

TEST_F(Restaurant02StationsTest, OpensDearerThanTheFirstRestaurant) {
    // This pins the price shown before anything is bought. The price by price comparison between
    // restaurants is made in Restaurant03StationsTest.
    EXPECT_EQ(Text("CounterArea/PayPoint/Hud/Anchor/Price"), "90");
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 0%");
    EXPECT_EQ(RestaurantManager::Instance()->restaurantID(), "Restaurant02");
}

TEST_F(Restaurant02StationsTest, EveryListedPurchaseCanBeBoughtInOrder) {
    RestaurantManager& manager = *RestaurantManager::Instance();
    // The money is added once, before the loop, and the test adds no more later. If the list grows
    // or gets dearer, this sum may have to grow with it.
    manager.AdjustMoney(40000);
    // These are the 19 stations in the order a player first sees them. A station listed again
    // later is an upgrade and has no second entry here.
    const std::vector<std::string> firstListings = {
        "CounterArea/Counter",    "Kitchen/BurgerMachine", "Dining/Table1",
        "Dining/Table2",          "Dining/Table3",         "Kitchen/DonutFryer",
        "Kitchen/PackingTable",   "DriveThru/DriveThru",   "CounterArea/StaffDesk",
        "CounterArea/Counter2",   "Dining/Table4",         "Dining/Table5",
        "Kitchen/BurgerMachine2", "Dining/Table6",         "Kitchen/DonutFryer2",
        "Dining/Table7",          "Dining/Table8",         "Kitchen/BurgerMachine3",
        "Dining/Table9"};
    std::vector<std::string> metInOrder;
    const int listed = static_cast<int>(manager.unlockables.size());
    EXPECT_GT(listed, 31) << "longer than Restaurant01's list";
    for (int purchase = 0; purchase < listed; ++purchase) {
        SCOPED_TRACE(purchase);
        const Unlockable* station = manager.unlockables[static_cast<size_t>(purchase)].Get();
        ASSERT_NE(station, nullptr);
        // Buying a station shows it, so this has to be read before BuyNext. A hidden station is a
        // first listing; one already shown is being upgraded and is not recorded.
        if (!station->Owner().ActiveSelf()) {
            metInOrder.push_back(station->Owner().Path());
        }
        // A fatal failure inside a helper ends just that helper. The wrapper ends the test as
        // well, so the loop does not go on after a failed purchase.
        ASSERT_NO_FATAL_FAILURE(BuyNext());
    }
    EXPECT_EQ(metInOrder, firstListings);
    EXPECT_TRUE(manager.Data().IsUnlocked);
    EXPECT_FALSE(Object("CounterArea/PayPoint").ActiveSelf());
    EXPECT_EQ(Text("Canvas/ProgressPanel/Text"), "PROGRESS 100%");
    // Counters, burger machines and the window stations end at their top models; the fryers
    // one level below.
    for (const char* path : {"CounterArea/Counter", "CounterArea/Counter2", "Kitchen/BurgerMachine",
                             "Kitchen/BurgerMachine2", "Kitchen/BurgerMachine3",
                             "Kitchen/PackingTable", "DriveThru/DriveThru"}) {
        // The levels checked from here on add up to 7*3 + 2*2 + 3*2 + 6*1 = 37, against 19 names
        // above, because most of these stations are listed more than once.
        EXPECT_EQ(Object(path).GetComponent<Unlockable>()->UnlockLevel(), 3) << path;
    }
    for (const char* path : {"Kitchen/DonutFryer", "Kitchen/DonutFryer2"}) {
        EXPECT_EQ(Object(path).GetComponent<Unlockable>()->UnlockLevel(), 2) << path;
    }
    for (int table = 1; table <= 9; ++table) {
        const std::string path = "Dining/Table" + std::to_string(table);
        game::Seating* seating = Object(path).GetComponent<game::Seating>();
        ASSERT_NE(seating, nullptr) << path;
        // Tables 1 to 3 are upgraded once after they are bought and the other six are not, so
        // table 3 must end at level 2 and table 4 at level 1.
        EXPECT_EQ(seating->UnlockLevel(), table <= 3 ? 2 : 1) << path;
    }
    // Both counters take food: the bot and the employees pick the stack with most room.
    const auto& stacks = manager.FoodStacks();
    for (const char* path : {"CounterArea/Counter/Stack", "CounterArea/Counter2/Stack"}) {
        const ObjectStack* stack = Object(path).GetComponent<ObjectStack>();
        // The list holds references, not plain pointers, so each entry is unwrapped with Get()
        // before it is compared.
        EXPECT_NE(std::find_if(stacks.begin(), stacks.end(),
                               [stack](const auto& ref) { return ref.Get() == stack; }),
                  stacks.end())
            << path;
    }
    EXPECT_EQ(manager.TrashBin(), Object("Kitchen/TrashBin").GetComponent<game::TrashBin>());
}

}  // namespace
