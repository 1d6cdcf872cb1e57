// Food machines: capacity and interval by level, one item per interval whatever the frame
// time, a full pile holding the timer, pools that hand out nothing, and the decorations each
// level shows.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/PoolManager.h"
#include "game/stations/BurgerMachine.h"
#include "game/stations/DonutFryer.h"
#include "game/stations/FoodMachine.h"
#include "game/stations/Waypoints.h"
#include "tests/game/stations/StationFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// A burger machine with two patties and two belt burgers; a fryer with a flipping donut, two
// traveling donuts on a three-point chute and a sliding donut. Each machine fills its own pile.
constexpr const char* Machines = R"(
    {"name": "Burger", "position": [5, 0, 0], "components": [
        {"type": "BurgerMachine", "foodPile": "Burger/Pile"}], "children": [
        {"name": "Pile", "position": [0, 0, 2], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "ObjectPile", "stackType": "Food"}]},
        {"name": "Patty1", "components": [{"type": "FlippingObject"}]},
        {"name": "Patty2", "active": false, "components": [{"type": "FlippingObject"}]},
        {"name": "Belt", "children": [
            {"name": "Burger1", "components": [{"type": "MovingObject"}]},
            {"name": "Burger2", "components": [{"type": "MovingObject"}]}]}]},
    {"name": "Fryer", "position": [10, 0, 0], "components": [
        {"type": "DonutFryer", "foodPile": "Fryer/Pile"}], "children": [
        {"name": "Pile", "position": [0, 0, 2], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "ObjectPile", "stackType": "Food"}]},
        {"name": "Oil", "components": [{"type": "FlippingObject"}]},
        {"name": "Chute", "position": [0, 1, 0], "components": [{"type": "Waypoints"}],
         "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [1, 0, 0]},
                      {"name": "C", "position": [1, 0, 1]}]},
        {"name": "Travelers", "children": [
            {"name": "T0", "position": [0, 1, 0], "components": [
                {"type": "MeshRenderer", "model": "Small"},
                {"type": "TravelingObject", "waypoints": "Fryer/Chute"}]},
            {"name": "T1", "position": [0, 1, 0], "components": [
                {"type": "MeshRenderer", "model": "Small"},
                {"type": "TravelingObject", "waypoints": "Fryer/Chute"}]}]},
        {"name": "Slide", "components": [{"type": "MovingObject"}]}]})";

// Content is loaded by a call at the start of a test rather than in SetUp, because one test needs
// a scene of its own. The tests then drive a machine through Unlock, which raises it one level a
// call, and StepFrames, which passes the time.
class FoodMachineTest : public testing_support::StationFixture {
protected:
    // Forty food items are more than the 24 a level-4 machine has room for, so in these tests a
    // pile stops growing at its capacity and not because the pool ran dry.
    void LoadMachines(const std::string& pools = R"([{"itemTemplate": "Food", "size": 40},
                                                    {"itemTemplate": "Money", "size": 0}])") {
        Restaurant restaurant;
        restaurant.unlockables = R"(["Burger", "Fryer"])";
        restaurant.stations = Machines;
        restaurant.pools = pools;
        LoadRestaurant(restaurant);
    }
    BurgerMachine& Burger() { return Get<BurgerMachine>("Burger"); }
    DonutFryer& Fryer() { return Get<DonutFryer>("Fryer"); }
    ObjectPile& Pile(const std::string& machine) { return Get<ObjectPile>(machine + "/Pile"); }
    // Reads the object's own flag and ignores its parents, so a decoration counts as shown even
    // under a hidden parent.
    bool Shown(const std::string& path) { return Object(path).ActiveSelf(); }
};

TEST_F(FoodMachineTest, LevelsMultiplyCapacityAndDivideTheInterval) {
    LoadMachines();
    struct Step {
        int level;
        int capacity;
        float interval;
    };
    // Capacity is 6 times the level and the interval is 1.5 s divided by it: level 4 gives 24
    // items and 1.5 / 4 = 0.375 s. The steps must stay in ascending order without gaps, since the
    // loop unlocks the same machine once per step.
    const Step steps[] = {{1, 6, 1.5f}, {2, 12, 0.75f}, {3, 18, 0.5f}, {4, 24, 0.375f}};
    for (const Step& step : steps) {
        Burger().Unlock(false);
        EXPECT_EQ(Burger().UnlockLevel(), step.level);
        EXPECT_EQ(Burger().ProductionCapacity(), step.capacity) << step.level;
        EXPECT_FLOAT_EQ(Burger().ProductionInterval(), step.interval) << step.level;
    }
}

TEST_F(FoodMachineTest, HiddenMachineMakesNothing) {
    LoadMachines();
    // Ten seconds would cover six intervals of 1.5 s, so a machine that ran before its first
    // unlock would leave items here.
    StepFrames(10, 1.0f);
    EXPECT_EQ(Pile("Burger").Count(), 0);
}

TEST_F(FoodMachineTest, OneItemPerIntervalWithTheSurplusDroppedWhateverTheFrameTime) {
    LoadMachines();
    Burger().Unlock(false);
    // Five quarter seconds make 1.25 s, one frame short of the interval. Quarters add up exactly
    // in a float, so the sixth frame lands on 1.5 s with no rounding to blur the edge.
    StepFrames(5, 0.25f);
    EXPECT_EQ(Pile("Burger").Count(), 0);
    StepFrames(1, 0.25f);  // 1.5 s
    EXPECT_EQ(Pile("Burger").Count(), 1);
    EXPECT_FLOAT_EQ(Burger().ProductionTimer(), 0.0f);

    // A frame four intervals long still makes one item, and the timer restarts from 0.
    StepFrames(1, 6.0f);
    EXPECT_EQ(Pile("Burger").Count(), 2);
    EXPECT_FLOAT_EQ(Burger().ProductionTimer(), 0.0f);
    // Had the long frame's surplus of 6.0 - 1.5 = 4.5 s been kept, this frame would make a third
    // item. From 0, 1.4 s is still below the interval.
    StepFrames(1, 1.4f);
    EXPECT_EQ(Pile("Burger").Count(), 2) << "the surplus of the long frame was dropped";
}

TEST_F(FoodMachineTest, FullPileHoldsTheTimerAndALevelUpResumesOneNewIntervalLater) {
    LoadMachines();
    Burger().Unlock(false);
    // Twenty frames of one interval each could make twenty items; the pile stops at the level-1
    // capacity of 6. The sixth item resets the timer, and from then on the full pile keeps it at
    // 0.
    StepFrames(20, 1.5f);
    EXPECT_EQ(Pile("Burger").Count(), 6);
    EXPECT_FLOAT_EQ(Burger().ProductionTimer(), 0.0f) << "full right after a reset";
    StepFrames(5, 1.0f);
    EXPECT_FLOAT_EQ(Burger().ProductionTimer(), 0.0f) << "a full pile does not run the timer";

    // Level 2 raises the capacity to 12, so the pile has room again without anything being taken
    // from it.
    Burger().Unlock(false);
    // The timer stood at 0 while the pile was full, so 0.7 s is short of the new 0.75 s interval.
    // Time saved up during the wait would have made an item in this frame.
    StepFrames(1, 0.7f);
    EXPECT_EQ(Pile("Burger").Count(), 6);
    StepFrames(1, 0.05f);
    EXPECT_EQ(Pile("Burger").Count(), 7) << "0.75 s, the level-2 interval, after the unlock";
}

TEST_F(FoodMachineTest, PoolThatHandsOutNothingLeavesThePileEmptyAndTheGameRunning) {
    LoadMachines();
    // The key is changed after loading, as the scene would have to name an existing pool, and
    // before the unlock, so that the first try already uses it.
    Burger().foodKey = "Fries";  // content needs a pool for its key; a changed key is a guard
    LogCapture log;
    Burger().Unlock(false);
    StepFrames(4, 1.5f);
    EXPECT_EQ(Pile("Burger").Count(), 0);
    EXPECT_FLOAT_EQ(Burger().ProductionTimer(), 0.0f) << "it waits a whole interval to try again";
    // Four frames of 1.5 s are four tries at level 1, and each failed try logs its own warning. A
    // timer left at its full value would instead try again in each frame, whatever its length.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Pool with name Fries doesn't exist!"), 4);
}

TEST_F(FoodMachineTest, NoPoolInTheSceneIsReportedOnce) {
    LoadMachines();
    engine::Destroy(*PoolManager::Instance());
    // This frame passes before the capture begins, so what is logged while the manager goes away
    // stays out of the count below.
    StepFrames(1);
    LogCapture log;
    Burger().Unlock(false);
    StepFrames(4, 1.5f);
    EXPECT_EQ(Pile("Burger").Count(), 0);
    // The four intervals bring one warning in total, unlike a pool with an unknown name, which is
    // reported at each try.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "has no pool to take food from"), 1);
}

TEST_F(FoodMachineTest, BurgerMachineShowsPattiesAtLevelsOneAndTwoAndTheBeltFromThree) {
    LoadMachines();
    // Indexed by level - 1. The belt is checked against the negated value, so a level that shows
    // both kinds, or neither, fails.
    const bool pattiesAt[] = {true, true, false, false};
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        Burger().Unlock(false);
        EXPECT_EQ(Shown("Burger/Patty1"), pattiesAt[level - 1]);
        // Patty2 is inactive in the content, so level 1 has to switch it on; a search that skipped
        // inactive children would leave it hidden.
        EXPECT_EQ(Shown("Burger/Patty2"), pattiesAt[level - 1]) << "hidden ones are found too";
        // The belt's burgers sit one object deeper than the patties, so the machine has to look
        // below its direct children.
        EXPECT_EQ(Shown("Burger/Belt/Burger1"), !pattiesAt[level - 1]);
        EXPECT_EQ(Shown("Burger/Belt/Burger2"), !pattiesAt[level - 1]);
    }
}

TEST_F(FoodMachineTest, DonutFryerShowsOneKindOfDecorationPerLevelAndNoneFromFour) {
    LoadMachines();
    struct Shows {
        bool flipping, traveling, moving;
    };
    // One row per level, in the field order flipping, traveling, moving. The last row is all
    // false: at level 4 the fryer hides the sliding donut and shows nothing in its place.
    const Shows levels[] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        Fryer().Unlock(false);
        const Shows& expected = levels[level - 1];
        EXPECT_EQ(Shown("Fryer/Oil"), expected.flipping);
        EXPECT_EQ(Shown("Fryer/Travelers/T0"), expected.traveling);
        EXPECT_EQ(Shown("Fryer/Travelers/T1"), expected.traveling);
        EXPECT_EQ(Shown("Fryer/Slide"), expected.moving);
    }
}

TEST_F(FoodMachineTest, TravelingDonutsSetOffOneSecondApartAlongTheChute) {
    LoadMachines();
    Fryer().Unlock(false);
    Fryer().Unlock(false);  // level 2: the travelers show, and start
    auto& first = Get<engine::MeshRenderer>("Fryer/Travelers/T0");
    auto& second = Get<engine::MeshRenderer>("Fryer/Travelers/T1");
    // Visibility is read from the renderers, because the travelers' objects are already active at
    // level 2 while they wait for their turn.
    StepFrames(1);  // their start step: unseen
    EXPECT_FALSE(first.Enabled());
    EXPECT_FALSE(second.Enabled());
    StepFrames(1);
    EXPECT_TRUE(first.Enabled()) << "the first sets off one frame after its start";
    EXPECT_FALSE(second.Enabled());
    // Sixty frames of 1/60 s make the one second between the two donuts.
    StepFrames(60);
    EXPECT_TRUE(second.Enabled());

    // The chute's first point in world space: the fryer at (10, 0, 0) plus the chute's offset (0,
    // 1, 0).
    const engine::Vector3 start(10, 1, 0);
    engine::Transform& traveler = Object("Fryer/Travelers/T0").GetTransform();
    // The first donut set off on the second frame, so 60 + 240 more frames give it 5 s. The
    // chute's far end is about 1.41 from the start, so a donut that had stopped there would fail
    // the 0.5 limit.
    StepFrames(60 * 4);  // past 5 s on the path: back at the start and off again
    EXPECT_LT(engine::Vec3::Distance(traveler.Position(), start), 0.5f);
}

TEST_F(FoodMachineTest, WaypointsAreTheChildrenInOrderInWorldSpace) {
    LoadMachines();
    const Waypoints& chute = Get<Waypoints>("Fryer/Chute");
    const std::vector<engine::Vector3> points = chute.GetPoints();
    // Fatal on purpose: the lines below index three points and would read past the end of a
    // shorter list.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], engine::Vector3(10, 1, 0));
    // Fryer (10, 0, 0), chute (0, 1, 0) and B (1, 0, 0) add up to (11, 1, 0); local positions
    // would give (1, 0, 0).
    EXPECT_EQ(points[1], engine::Vector3(11, 1, 0));
    EXPECT_EQ(points[2], engine::Vector3(11, 1, 1));
    // Compared by address, so the point must belong to the child itself and not merely have equal
    // coordinates.
    EXPECT_EQ(&chute.GetPoint(1).Owner(), &Object("Fryer/Chute/B"));
}

TEST_F(FoodMachineTest, MachineWithoutAFoodPileIsAContentError) {
    WriteContent("scenes/Restaurant01.json",
                 R"({"objects": [{"name": "Bad", "components": [{"type": "FoodMachine"}]}]})");
    LogCapture log;
    // The load itself has to fail, so the missing reference is caught before a frame runs. The
    // message names the type and the field, which is what the next line looks for.
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "FoodMachine.foodPile"), 1);
}

}  // namespace
