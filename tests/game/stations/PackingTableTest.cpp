// The packing table: interval and capacities by level, a full package pile holding the timer,
// ticks that pack nothing, one package per item when the closing routines overlap, a box
// without its slot, a pool without packages, and the content rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/stations/PackingTable.h"
#include "tests/game/stations/StationFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Must equal the size of the Package pool in LoadTable's default pools, because PackagesInFlight
// subtracts the queued packages from it.
constexpr int PackagePoolSize = 20;

// What the content rules look at; the defaults make a table that loads.
struct Station {
    std::string tableFields;  // more fields of the table, each preceded by a comma
    // Each child of the box is a slot, and one slot makes a box that is full after one item. An
    // empty string leaves the box without children, which the content rules refuse.
    std::string slots = R"({"name": "Slot0", "active": false, "position": [0, 0.1, 0]})";
    std::string foodKind = "Food";
    std::string pileKind = "Package";
};

// The table at (5, 0, 0): its food stack and package pile on either side, its working spot in
// front, all far enough apart that standing on one is standing on no other.
std::string PackingStation(const Station& station) {
    // The references are paths from the root object, so renaming a child here means changing its
    // path in the table's fields too. The extra fields are pasted right behind the last one, which
    // is why they bring their own comma.
    return R"({"name": "Packing", "position": [5, 0, 0], "components": [
        {"type": "PackingTable", "workingSpot": "Packing/Spot", "worker": "Packing/Worker",
         "packageBox": "Packing/Box", "foodStack": "Packing/Food",
         "packagePile": "Packing/Pile")" +
           station.tableFields + R"(}], "children": [
        {"name": "Box", "position": [0, 1, 0], "children": [)" +
           station.slots + R"(]},
        {"name": "Food", "position": [-4, 1, 0], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
            {"type": "ObjectStack", "stackType": ")" +
           station.foodKind + R"("}]},
        {"name": "Pile", "position": [4, 0, 0], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "ObjectPile", "stackType": ")" +
           station.pileKind + R"("}]},
        {"name": "Spot", "position": [0, 0, 4], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "WorkingSpot", "indicatorImage": "Packing/Spot/Marker"}],
         "children": [{"name": "Marker",
                       "components": [{"type": "MeshRenderer", "model": "Small"}]}]},
        {"name": "Worker", "active": false}]})";
}

// The tests follow an item along its way: from the food stack into the box's slot, then out as a
// package that flies to the pile. Counting what is queued in the pools shows that nothing is lost
// or doubled on that way.
class PackingTableTest : public testing_support::StationFixture {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        // The pools name a Package template, so its file has to be there before a scene loads. An
        // empty object is enough, as no test looks at the package itself.
        WriteContent("templates/Package.json", R"({})");
    }
    void LoadTable(const std::string& tableFields = "",
                   const std::string& pools = R"([{"itemTemplate": "Food", "size": 20},
                                                  {"itemTemplate": "Package", "size": 20},
                                                  {"itemTemplate": "Money", "size": 4}])") {
        Restaurant restaurant;
        restaurant.unlockables = R"(["Packing"])";
        Station station;
        station.tableFields = tableFields;
        restaurant.stations = PackingStation(station);
        restaurant.pools = pools;
        LoadRestaurant(restaurant);
    }
    // Unlocks the table up to `level`; at level 1 the player stands on the spot.
    void OpenAtLevel(int level) {
        // Adds `level` unlocks to the level the table already has, so call it once on a freshly
        // loaded table.
        for (int step = 0; step < level; ++step) {
            Table().Unlock(false);
        }
        // From level 2 on the table packs without the player, so only level 1 needs somebody on
        // the spot.
        if (level == 1) {
            PlacePlayer(Object("Packing/Spot").GetTransform().Position());
        }
    }
    // Takes the items out of the Food pool, so it must run while the pool manager exists, and a
    // QueuedCount meant as a baseline must be read after it. A failed assertion here ends the
    // helper but not the test that called it.
    void StockFood(int count) {
        for (int item = 0; item < count; ++item) {
            engine::SceneObject* food = PoolManager::Instance()->SpawnObject("Food");
            ASSERT_NE(food, nullptr);
            Food().AddToStack(*food);
        }
    }
    PackingTable& Table() { return Get<PackingTable>("Packing"); }
    ObjectStack& Food() { return Get<ObjectStack>("Packing/Food"); }
    ObjectPile& Pile() { return Get<ObjectPile>("Packing/Pile"); }
    bool Shown(const std::string& path) { return Object(path).ActiveSelf(); }
    // Packages out of the pool and not yet on the pile: those flying from the box.
    int PackagesInFlight() {
        // With 18 of 20 packages queued, 2 are out; if 1 of them lies on the pile, 1 is flying. A
        // package on the player's stack would be counted as flying too, so don't call this after
        // one was taken.
        const int out =
            PackagePoolSize - static_cast<int>(PoolManager::Instance()->QueuedCount("Package"));
        return out - Pile().Count();
    }
};

TEST_F(PackingTableTest, IntervalAndBothCapacitiesFollowTheLevel) {
    LoadTable();
    struct Case {
        float interval;
        int capacity;
    };
    // The interval is 1.5 s divided by the level; the capacity is 30 plus 5 per level, so level 3
    // gives 0.5 s and 45. The same capacity is also written to the food stack's MaxStack.
    const std::vector<Case> byLevel = {{1.5f, 35}, {0.75f, 40}, {0.5f, 45}};
    for (size_t level = 0; level < byLevel.size(); ++level) {
        SCOPED_TRACE(level + 1);
        Table().Unlock(false);
        EXPECT_FLOAT_EQ(Table().PackingInterval(), byLevel[level].interval);
        EXPECT_EQ(Table().PackingCapacity(), byLevel[level].capacity);
        EXPECT_EQ(Food().MaxStack, byLevel[level].capacity) << "the stack holds as many";
    }
    // After the third unlock the worker stands at the table, and the spot where the player used to
    // work is hidden.
    EXPECT_TRUE(Shown("Packing/Worker"));
    EXPECT_FALSE(Shown("Packing/Spot"));
}

TEST_F(PackingTableTest, ItemIsThrownOnTheTickShownInTheBoxAndBecomesAPackageOnThePile) {
    LoadTable();
    OpenAtLevel(1);
    // Two items, so that one remains to show at the end that a single tick did not take both.
    StockFood(2);
    const size_t foodQueued = PoolManager::Instance()->QueuedCount("Food");
    // The 200 frames are about 3.3 s, enough for the 1.5 s interval. The item leaves the stack
    // when it is thrown, well before it shows up in the slot.
    ASSERT_TRUE(StepUntil([&] { return Food().Count() == 1; }, 200));
    EXPECT_FLOAT_EQ(Table().PackingTimer(), 0.0f);
    EXPECT_FALSE(Shown("Packing/Box/Slot0")) << "still in the air";

    ASSERT_TRUE(StepUntil([&] { return Shown("Packing/Box/Slot0"); }, 60));
    // The slot count is reached with this item, so the progress has already gone back to 0 for the
    // next package.
    EXPECT_EQ(Table().PackingProgress(), 0) << "a one-item box closes at once";
    EXPECT_TRUE(Shown("Packing/Box"));

    ASSERT_TRUE(StepUntil([&] { return !Shown("Packing/Box"); }, 60)) << "the box closes";
    EXPECT_FALSE(Shown("Packing/Box/Slot0"));
    // The package leaves the pool in the frame in which the box vanishes, and the food item is
    // back in its own pool by then.
    EXPECT_EQ(PackagesInFlight(), 1);
    EXPECT_EQ(PoolManager::Instance()->QueuedCount("Food"), foodQueued + 1) << "eaten";

    ASSERT_TRUE(StepUntil([&] { return Pile().Count() == 1; }, 60));
    EXPECT_TRUE(Shown("Packing/Box")) << "open again";
    EXPECT_FALSE(Shown("Packing/Box/Slot0")) << "and empty";
    EXPECT_EQ(PackagesInFlight(), 0);
    EXPECT_EQ(Food().Count(), 1) << "one tick, one item";
}

TEST_F(PackingTableTest, FullPileHoldsTheTimerAndTheFirstPackageTakenPacksInTheNextFrame) {
    LoadTable(R"(, "baseStack": 0)");  // room for 5 at level 1
    OpenAtLevel(1);
    // Five items fill the pile and two are left over, so the stack shows whether packing goes on
    // while the pile is full.
    StockFood(7);
    // Five ticks of 1.5 s take 7.5 s, and the last package still has to be closed and flown; 10 s
    // leaves room for that.
    ASSERT_TRUE(StepUntil([&] { return Pile().Count() == 5; }, 60 * 10));
    StepFrames(60 * 3);
    EXPECT_EQ(Pile().Count(), 5);
    EXPECT_EQ(Food().Count(), 2);
    // The timer runs on past its 1.5 s interval while there is no room, unlike a food machine's
    // timer, which stays at 0.
    EXPECT_GT(Table().PackingTimer(), 3.0f) << "a full pile does not reset the timer";

    // This leaves 4 of 5 packages on the pile. The timer is long past the interval, so the next
    // frame is a tick without a new wait, and the reset after it drops the surplus.
    Pile().RemoveAndStackObject(*player->Stack());
    StepFrames(1);
    EXPECT_EQ(Food().Count(), 1) << "packed in the first frame after the package left";
    EXPECT_FLOAT_EQ(Table().PackingTimer(), 0.0f);
}

TEST_F(PackingTableTest, TickWithoutWorkerOrFoodPacksNothingAndResetsTheTimer) {
    struct Case {
        const char* name;
        bool onSpot;
        int food;
    };
    const Case cases[] = {{"nobody on the spot", false, 3}, {"no food", true, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Loaded anew for each case, so that the timer, the stack and the table's level start
        // fresh.
        LoadTable();
        Table().Unlock(false);
        PlacePlayer(test.onSpot ? Object("Packing/Spot").GetTransform().Position() : Away);
        StockFood(test.food);
        StepFrames(1, 1.0f);
        // The 1/60 s is a normal frame that has already run since the unlock, while the player was
        // put in place.
        EXPECT_FLOAT_EQ(Table().PackingTimer(), 1.0f + 1.0f / 60.0f);
        StepFrames(1, 1.0f);  // past the 1.5 s interval: a tick
        EXPECT_FLOAT_EQ(Table().PackingTimer(), 0.0f);
        // Gives an item thrown by mistake on that tick a second to land or become a package,
        // before the counts are checked.
        StepFrames(1, 1.0f);
        EXPECT_EQ(Food().Count(), test.food);
        EXPECT_EQ(Pile().Count(), 0);
        EXPECT_EQ(PackagesInFlight(), 0);
    }
}

TEST_F(PackingTableTest, EachLandedItemYieldsOnePackageWhenTheClosingRoutinesOverlap) {
    LoadTable();
    // Closing takes 0.9 s in all against a tick of 0.5 s, so a new item is on its way before the
    // last package is done. Lower levels have longer intervals and overlap less.
    OpenAtLevel(3);  // a tick every 0.5 s; a package takes 0.3 + 0.1 + 0.5 s
    StockFood(6);
    const size_t foodQueued = PoolManager::Instance()->QueuedCount("Food");
    bool landedInAClosedBox = false;  // the next item came while the last box was closing
    // Six ticks of 0.5 s need 3 s and the last package about one more, so all of them are down
    // well before the 6 s end.
    for (int frame = 0; frame < 60 * 6; ++frame) {
        StepFrames(1);
        // Checked after each single frame, since the state is brief. It can be seen because the
        // slot's own flag stays on while its parent, the box, is hidden.
        landedInAClosedBox |= Shown("Packing/Box/Slot0") && !Shown("Packing/Box");
    }
    EXPECT_TRUE(landedInAClosedBox);
    // One routine per item gives exactly 6. An item packed twice would add a seventh package, and
    // one swallowed by the closed box would leave 5.
    EXPECT_EQ(Pile().Count(), 6);
    EXPECT_EQ(PackagesInFlight(), 0) << "no package left over";
    EXPECT_EQ(PoolManager::Instance()->QueuedCount("Food"), foodQueued + 6);
    EXPECT_EQ(Table().PackingProgress(), 0);
    EXPECT_TRUE(Shown("Packing/Box"));
    EXPECT_FALSE(Shown("Packing/Box/Slot0"));
}

TEST_F(PackingTableTest, BoxThatLostItsSlotTakesTheItemItselfAndStillPacks) {
    LoadTable();
    // The slot is taken away after loading, because content with an empty box would not load at
    // all. The frame after it lets the box's child count drop to 0, which is asserted before the
    // packing starts.
    engine::Destroy(Object("Packing/Box/Slot0"));
    StepFrames(1);
    OpenAtLevel(2);
    // Two items rather than one, to show that the box opens again and packs a second time without
    // a slot.
    StockFood(2);
    ASSERT_EQ(Object("Packing/Box").ChildCount(), 0u);
    ASSERT_TRUE(StepUntil([&] { return Pile().Count() == 2; }, 60 * 4));
    EXPECT_TRUE(Shown("Packing/Box"));
    EXPECT_EQ(PackagesInFlight(), 0);
}

TEST_F(PackingTableTest, PoolWithoutPackagesGivesTheFoodBackAndStopsPackingWithOneError) {
    LoadTable();
    OpenAtLevel(2);
    StockFood(3);
    // Content needs a package pool; losing the pool manager is the guard: nothing is handed
    // out, and the food must not be lost.
    engine::Destroy(*PoolManager::Instance());
    LogCapture log;
    // Five seconds hold six intervals of 0.75 s, yet one error is expected: after the first
    // failure the table must not keep throwing food and failing again.
    StepFrames(60 * 5);
    EXPECT_EQ(Pile().Count(), 0);
    // The count is 3 only if the item already taken off the stack was put back; otherwise it would
    // be 2.
    EXPECT_EQ(Food().Count(), 3) << "the thrown item came back";
    EXPECT_TRUE(Shown("Packing/Box")) << "the box opens again";
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "PackingTable on Packing: the pool handed out "
                                  "no \"Package\""),
              1);
}

TEST_F(PackingTableTest, ContentRefusesABoxWithoutSlotsAndStackOrPileOfTheWrongKind) {
    const std::string prefix = contentDir.Path() + "/scenes/Restaurant01.json: Packing: ";
    // Each of the three differs from a valid station in one field, so each may cause one error and
    // no more.
    Station noSlot, foodOfPackages, pileOfTrash;
    noSlot.slots = "";
    foodOfPackages.foodKind = "Package";
    pileOfTrash.pileKind = "Trash";
    const std::pair<Station, std::string> cases[] = {
        {noSlot, prefix + "PackingTable.packageBox: 'Packing/Box' has no slot for the food: give "
                          "it a child (an item model, hidden) for each item of a package"},
        {foodOfPackages, prefix + "PackingTable.foodStack: 'Packing/Food' must hold food: give "
                                  "it \"stackType\": \"Food\""},
        {pileOfTrash, prefix + "PackingTable.packagePile: 'Packing/Pile' must hold packages: "
                               "give it \"stackType\": \"Package\""},
    };
    for (const auto& [station, error] : cases) {
        SCOPED_TRACE(error);
        WriteContent("scenes/Restaurant01.json",
                     R"({"objects": [)" + PackingStation(station) + "]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0));
        // The whole list is compared, so an extra error or a change in the wording fails. A new
        // text in the table's checks has to be copied here.
        EXPECT_EQ(content->LastErrors(), std::vector<std::string>{error});
    }
}

}  // namespace
