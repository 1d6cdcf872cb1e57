// Employees: idle draws and the order each chore checks its places in, the three chores end to
// end, capacity counting items in the air, arrival only at the pile, a pile emptied or gone on
// the way, a full counter (waiting, then giving up so tables still get cleaned), a walk that
// makes no progress, a missing or vanished bin, stats by upgrade level and hires from the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/TrashBin.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/people/EmployeeController.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::EmployeeController;
using game::StackType;
using game::Upgrade;

// These constants are scene objects as text. A test passes the ones it needs to LoadRestaurant, so
// leaving one out, such as the bin, is how a restaurant without it is made.
constexpr const char* TrashPile = R"({"name": "TrashPile", "position": [0, 0, 8], "components": [
    {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
    {"type": "ObjectPile", "stackType": "Trash"}]})";
constexpr const char* Bin = R"({"name": "Bin", "position": [0, 0, -4], "components": [
    {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}, {"type": "TrashBin"}]})";
// Two objects in one string. That works because LoadRestaurant only puts a comma in front of an
// extra and never looks inside it.
constexpr const char* PackageStation = R"(
    {"name": "PackagePile", "position": [-8, 0, 8], "components": [
        {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Package"}]},
    {"name": "PackageStack", "position": [8, 0, 8], "components": [
        {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
        {"type": "ObjectStack", "stackType": "Package"}]})";

// A floor with a food pile on the left and a counter's food stack on the right, the employee
// point between them, a manager hiring a plain employee template there, and whatever else a
// test adds (a table's trash pile, the bin, the package station).
class EmployeeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Restaurant01"});
        // These names serve three times: as template files, as pool entries in the scene and as
        // the keys given to Fill.
        for (const char* item : {"Food", "Trash", "Package"}) {
            WriteContent(std::string("templates/") + item + ".json", "{}");
        }
        WriteContent("templates/Employee.json", R"({"components": [
            {"type": "NavAgent", "acceleration": 20, "stoppingDistance": 0.1},
            {"type": "EmployeeController", "stack": "Stack"}],
            "children": [{"name": "Stack", "position": [0, 1, 0.4],
                          "components": [{"type": "WobblingStack"}]}]})");
    }

    // May be called several times in one test to start again with a fresh scene. References to
    // employees, piles or stacks from before the call must not be used after it.
    void LoadRestaurant(const std::vector<std::string>& extras = {TrashPile, Bin}) {
        // A spawn radius of 0 puts each hire right on the employee point, so distances from there
        // are known. The bucket stands in a corner and is only used to take items off a pile
        // behind the employee's back.
        std::string objects = R"(
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "employeePoint": "EmployeePoint", "employeeTemplate": "Employee",
                "employeeSpawnRadius": 0}]},
            {"name": "Pool", "components": [{"type": "PoolManager", "pools": [
                {"itemTemplate": "Food", "size": 20}, {"itemTemplate": "Trash", "size": 20},
                {"itemTemplate": "Package", "size": 20}]}]},
            {"name": "Floor", "position": [0, -0.1, 0],
             "components": [{"type": "NavWalkable", "size": [40, 0.2, 40]}]},
            {"name": "EmployeePoint", "position": [0, 0, -10]},
            {"name": "Bucket", "position": [15, 0, -15],
             "components": [{"type": "WobblingStack"}]},
            {"name": "FoodPile", "position": [-8, 0, 0], "components": [
                {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                {"type": "ObjectPile", "stackType": "Food"}]},
            {"name": "Counter", "position": [8, 0, 0], "components": [
                {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                {"type": "ObjectStack", "stackType": "Food"}]})";
        for (const std::string& extra : extras) {
            objects += ",\n" + extra;
        }
        WriteContent("scenes/Restaurant01.json", R"({"objects": [)" + objects + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        manager = game::RestaurantManager::Instance();
        ASSERT_NE(manager, nullptr);
        // Set by code because the scene text gives no limit. The package stack is left alone here,
        // so a test that uses it sets its own.
        Stack("Counter").MaxStack = 10;
    }

    // Hires one employee at the employee point and lets it start.
    EmployeeController& Hire() {
        // Goes through the manager, so the new employee gets its stats the way a hire in play
        // does. The frame lets its components start.
        manager->SpawnEmployee();
        StepFrames(1);
        // Counts on the newest employee being last in the list.
        return *Employees().back();
    }
    static std::vector<EmployeeController*> Employees() {
        return engine::FindObjectsOfType<EmployeeController>(true);
    }
    game::ObjectPile& Pile(const std::string& path) {
        return *Object(path).GetComponent<game::ObjectPile>();
    }
    game::ObjectStack& Stack(const std::string& path) {
        return *Object(path).GetComponent<game::ObjectStack>();
    }
    // The pool holds 20 of each kind, and the tests stay below that. No frame is stepped, so the
    // whole pile is there before an employee can react.
    void Fill(const std::string& pile, const std::string& key, int count) {
        for (int item = 0; item < count; ++item) {
            engine::SceneObject* spawned = game::PoolManager::Instance()->SpawnObject(key);
            ASSERT_NE(spawned, nullptr);
            Pile(pile).AddObject(*spawned);
        }
    }
    static game::WobblingStack& Carried(EmployeeController& employee) {
        return *employee.stack.Get();
    }
    static engine::NavAgent& Agent(EmployeeController& employee) {
        return *employee.Owner().GetComponent<engine::NavAgent>();
    }
    // Measured along the ground: height is dropped, so an object standing higher or lower still
    // reads as reached.
    static float Distance(const engine::Behaviour& a, const engine::SceneObject& b) {
        engine::Vector3 gap = a.GetTransform().Position() - b.GetTransform().Position();
        gap.y = 0.0f;
        return glm::length(gap);
    }

    game::RestaurantManager* manager = nullptr;
};

TEST_F(EmployeeTest, IdleWithoutWorkStandsStillAndTakesUpWorkTheMomentItAppears) {
    // No trash, no package station, and a full counter: food on the pile is not work.
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    // A limit of 0 makes the counter full without any food on it.
    Stack("Counter").MaxStack = 0;
    Fill("FoodPile", "Food", 4);
    EmployeeController& employee = Hire();
    const engine::Vector3 start = employee.GetTransform().Position();
    for (int frame = 0; frame < 120; ++frame) {
        StepFrames(1);
        // Checked on each of the 120 frames, because a chore taken up and dropped again would not
        // show at the end.
        ASSERT_EQ(employee.CurrentActivity(), StackType::None) << "frame " << frame;
    }
    EXPECT_LT(glm::length(employee.GetTransform().Position() - start), 0.01f);
    EXPECT_EQ(Pile("FoodPile").Count(), 4);
    EXPECT_EQ(Carried(employee).Height(), 0);

    Stack("Counter").MaxStack = 10;  // a free counter turns the pile into work
    // Nothing but the limit has changed, so the employee has to look for work again by itself
    // within a second.
    EXPECT_TRUE(StepUntil([&] { return employee.CurrentActivity() == StackType::Food; }, 60));
}

TEST_F(EmployeeTest, EachChoreCarriesItsKindFromItsPileToWhereItBelongs) {
    struct Case {
        StackType kind;
        const char* pile;
        const char* key;
    };
    for (const Case& chore :
         {Case{StackType::Trash, "TrashPile", "Trash"}, Case{StackType::Food, "FoodPile", "Food"},
          Case{StackType::Package, "PackagePile", "Package"}}) {
        SCOPED_TRACE(chore.key);
        ASSERT_NO_FATAL_FAILURE(LoadRestaurant({TrashPile, Bin, PackageStation}));
        Stack("PackageStack").MaxStack = 10;
        // Two items fit in one load of three, so one trip empties the pile. The other piles stay
        // empty, which leaves this chore as the only possible one.
        Fill(chore.pile, chore.key, 2);
        EmployeeController& employee = Hire();
        bool sawKind = false;
        const bool done = StepUntil(
            [&] {
                // Remembers that the chore was seen with its own kind in hand. Without it the wait
                // could end on the first frame, when the employee may still be idle.
                sawKind = sawKind || (employee.CurrentActivity() == chore.kind &&
                                      Carried(employee).GetStackType() == chore.kind);
                return sawKind && employee.CurrentActivity() == StackType::None;
            },
            60 * 30);
        ASSERT_TRUE(done);
        EXPECT_EQ(Pile(chore.pile).Count(), 0);
        EXPECT_EQ(Carried(employee).Height(), 0);
        // Trash must leave both stacks at 0: it belongs in the bin, and a wrong delivery would
        // show up here.
        EXPECT_EQ(Stack("Counter").Count(), chore.kind == StackType::Food ? 2 : 0);
        EXPECT_EQ(Stack("PackageStack").Count(), chore.kind == StackType::Package ? 2 : 0);
    }
}

TEST_F(EmployeeTest, LoadsExactlyItsCapacityCountingItemsStillInTheAir) {
    for (const int level : {0, 2}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
        // Written into the data before hiring, so the employee starts with it and no purchase is
        // needed.
        manager->Data().EmployeeCapacity = level;
        Fill("FoodPile", "Food", 10);
        EmployeeController& employee = Hire();
        const int capacity = 3 + level;
        ASSERT_EQ(employee.Capacity(), capacity);
        // Height counts items still flying in, while Count has only those that have landed. Height
        // therefore changes as soon as the first item leaves the pile.
        ASSERT_TRUE(StepUntil([&] { return Carried(employee).Height() > 0; }, 60 * 20));
        int most = 0;
        for (int frame = 0; frame < 30; ++frame) {
            // Read before stepping, so the frame that ended the wait is included. The highest
            // value over half a second shows an overshoot even if it is corrected later.
            most = std::max(most, Carried(employee).Height());
            StepFrames(1);
        }
        EXPECT_EQ(most, capacity);
        // 7 left at level 0 and 5 at level 2: what was taken matches what is carried.
        EXPECT_EQ(Pile("FoodPile").Count(), 10 - capacity);
    }
}

TEST_F(EmployeeTest, TakesFromThePileOnlyOnceItStandsThere) {
    // At rest where its last walk ended, the agent reads as arrived until the new walk's path
    // exists.
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    // A first trip with a single item, made only to leave the employee at rest at the counter.
    Fill("FoodPile", "Food", 1);
    EmployeeController& employee = Hire();
    ASSERT_TRUE(StepUntil([&] { return Stack("Counter").Count() == 1; }, 60 * 20));
    StepFrames(60);
    ASSERT_EQ(employee.CurrentActivity(), StackType::None);
    // The counter and the pile are 16 units apart, so food taken from here would clearly be taken
    // from a distance.
    ASSERT_GT(Distance(employee, Object("FoodPile")), 10.0f);

    Fill("FoodPile", "Food", 3);
    ASSERT_TRUE(StepUntil([&] { return Carried(employee).Height() > 0; }, 60 * 20));
    // The distance is read on the very frame the first item is taken. An employee that trusted the
    // old arrival would still be near the counter, some 16 units away.
    EXPECT_LT(Distance(employee, Object("FoodPile")), 0.5f);
}

TEST_F(EmployeeTest, NeverTakesFromAPileNoPathCanBePlannedTo) {
    // A failed plan leaves the agent at rest without a path and nothing left to walk, which
    // the arrival test alone reads as arrived.
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    Fill("FoodPile", "Food", 3);
    // A position that is not a number cannot be planned to, while the pile still exists and still
    // holds food, so it keeps looking like work.
    const float nowhere = std::numeric_limits<float>::quiet_NaN();
    Object("FoodPile").GetTransform().SetPosition(engine::Vector3(nowhere, 0.0f, 0.0f));
    EmployeeController& employee = Hire();
    for (int frame = 0; frame < 60 * 6; ++frame) {
        StepFrames(1);
        ASSERT_EQ(Carried(employee).Height(), 0) << "frame " << frame;
    }
    EXPECT_EQ(Pile("FoodPile").Count(), 3);
    // Proves that a plan was tried and failed. Without this the test would also pass if the
    // employee never set out.
    EXPECT_GT(log.CountContaining(engine::LogLevel::Error, "Navigation"), 0);
}

TEST_F(EmployeeTest, StopsWhereItIsAndIdlesWhenItsPileIsTakenOrGoesOnTheWay) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "pile destroyed" : "pile emptied");
        ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
        Fill("FoodPile", "Food", 2);
        EmployeeController& employee = Hire();
        // The pile is nearly 13 units away and the base speed is 2.5 units a second, so after half
        // a second the employee is still well on its way.
        StepFrames(30);
        ASSERT_EQ(employee.CurrentActivity(), StackType::Food);
        // Makes sure it is really walking, or the stop checked below would prove nothing.
        ASSERT_GT(engine::Vec3::SqrMagnitude(Agent(employee).Velocity()), 0.1f);
        if (destroyed) {
            engine::Destroy(Object("FoodPile"));
        } else {
            game::WobblingStack& bucket = *Object("Bucket").GetComponent<game::WobblingStack>();
            // Empties the pile from outside, as a player who gets there first would.
            while (Pile("FoodPile").Count() > 0) {
                Pile("FoodPile").RemoveAndStackObject(bucket);
            }
        }
        StepFrames(1);
        EXPECT_EQ(employee.CurrentActivity(), StackType::None);
        const engine::Vector3 stopped = employee.GetTransform().Position();
        // The destination must have moved to where the employee stands. If it still pointed at the
        // pile, the idle employee would walk on.
        EXPECT_LT(glm::length(Agent(employee).Destination() - stopped), 0.2f);
        StepFrames(60);
        EXPECT_EQ(Carried(employee).Height(), 0);
        EXPECT_EQ(engine::Vec3::SqrMagnitude(Agent(employee).Velocity()), 0.0f);
        // Stopping is not instant: from 2.5 units a second at an acceleration of 20, braking takes
        // about 2.5 * 2.5 / 40 = 0.16 units, so half a unit is allowed.
        EXPECT_LT(glm::length(employee.GetTransform().Position() - stopped), 0.5f);
    }
}

TEST_F(EmployeeTest, WaitsAtAFullCounterWithItsFoodAndUnloadsOnceThereIsRoom) {
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    Fill("FoodPile", "Food", 3);
    EmployeeController& employee = Hire();
    ASSERT_TRUE(StepUntil([&] { return Carried(employee).Height() == 3; }, 60 * 20));
    // Only now, with the food in hand. A counter that was full from the start would have kept the
    // chore from beginning.
    Stack("Counter").MaxStack = 0;
    ASSERT_TRUE(StepUntil([&] { return Distance(employee, Object("Counter")) < 0.5f; }, 60 * 20));
    StepFrames(60 * 4);  // inside giveUpSeconds
    EXPECT_EQ(employee.CurrentActivity(), StackType::Food);
    EXPECT_EQ(Carried(employee).Count(), 3);
    EXPECT_LT(Distance(employee, Object("Counter")), 0.5f);

    Stack("Counter").MaxStack = 10;
    // The employee already stands at the counter, so one second is enough. A longer wait would
    // hide that it had gone away and come back.
    ASSERT_TRUE(StepUntil([&] { return Stack("Counter").Count() == 3; }, 60));
    EXPECT_EQ(Carried(employee).Height(), 0);
}

TEST_F(EmployeeTest, AFullCounterForLongDoesNotKeepTheEmployeeFromCleaningTables) {
    // The head customer waits for a seat, so the counter stays full until a table is clean.
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    Fill("FoodPile", "Food", 3);
    EmployeeController& employee = Hire();
    ASSERT_TRUE(StepUntil([&] { return Carried(employee).Height() == 3; }, 60 * 20));
    Stack("Counter").MaxStack = 0;
    // The trash appears after the food is loaded, so the employee has to get rid of one kind
    // before it can take the other.
    Fill("TrashPile", "Trash", 2);
    const bool cleaned = StepUntil(
        [&] {
            // Never a second kind on top of the first.
            const StackType carried = Carried(employee).GetStackType();
            const StackType chore = employee.CurrentActivity();
            // Runs on every frame of the wait. EXPECT is used because ASSERT returns without a
            // value, which a lambda returning bool does not allow.
            EXPECT_TRUE(carried == StackType::None || chore == StackType::None || carried == chore);
            // An empty pile alone would already hold while the trash is being carried, so the
            // hands have to be empty as well.
            return Pile("TrashPile").Count() == 0 && Carried(employee).Height() == 0;
        },
        60 * 40);
    EXPECT_TRUE(cleaned);
}

TEST_F(EmployeeTest, FoodForACounterPutAwayOnTheWayGoesToAnotherCounterOrIsKept) {
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second ? "another counter with room" : "no other counter with room");
        ASSERT_NO_FATAL_FAILURE(LoadRestaurant(
            {TrashPile, Bin, R"({"name": "Counter2", "position": [8, 0, -8], "components": [
                {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                {"type": "ObjectStack", "stackType": "Food"}]})"}));
        // With only one counter open, it is certain where the employee is heading when that one is
        // put away.
        Stack("Counter2").MaxStack = 0;  // full: the first trip goes to the other counter
        Fill("FoodPile", "Food", 3);
        EmployeeController& employee = Hire();
        ASSERT_TRUE(StepUntil([&] { return Carried(employee).Height() == 3; }, 60 * 20));
        // Put away and not destroyed: the object still exists, so a check that only asks whether
        // the counter is there would not notice.
        Object("Counter").SetActive(false);
        Stack("Counter2").MaxStack = second ? 10 : 0;
        if (!second) {
            // No table waits to be cleaned, so nothing is thrown away: the food is kept until
            // a counter has room.
            StepFrames(60 * 20);
            // The trash pile was never filled, so there is no other work that would be a reason to
            // drop the food.
            EXPECT_EQ(Carried(employee).Height(), 3);
            // From here both cases are the same: the second counter has room and must receive the
            // whole load.
            Stack("Counter2").MaxStack = 10;
        }
        ASSERT_TRUE(StepUntil([&] { return Carried(employee).Height() == 0; }, 60 * 20));
        EXPECT_EQ(Stack("Counter2").Count(), 3);
        // Nothing may land on the counter that was put away, even though the trip began with it as
        // the goal.
        EXPECT_EQ(Stack("Counter").Count(), 0);
    }
}

TEST_F(EmployeeTest, AWalkThatGetsNowhereEndsAfterGiveUpSecondsAndTheStallKeepsCounting) {
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    Fill("FoodPile", "Food", 3);
    EmployeeController& employee = Hire();
    Agent(employee).SetStopped(true);  // held where it stands, its path kept
    // One frame may go to finding the chore, so two are stepped before looking.
    StepFrames(2);
    ASSERT_EQ(employee.CurrentActivity(), StackType::Food);
    bool ended = false;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        StepFrames(1);
        // The pile still has food and the counter room, so a new chore follows soon after the old
        // one ends. Looking only at the last frame could miss the idle moment.
        ended = ended || employee.CurrentActivity() == StackType::None;
    }
    EXPECT_TRUE(ended);
    // Chore after chore gets nowhere: one stall, as the run tally sees it.
    EXPECT_GT(employee.SecondsWithoutProgress(), 11.0);

    Agent(employee).SetStopped(false);
    StepFrames(60);
    // Once it walks again, the count has to fall back within this second and not go on from 12.
    EXPECT_LT(employee.SecondsWithoutProgress(), 1.0);
    EXPECT_TRUE(StepUntil([&] { return Stack("Counter").Count() == 3; }, 60 * 20));
}

TEST_F(EmployeeTest, WithoutATrashBinTablesKeepTheirTrashAndItIsSaidOnce) {
    // Opened before the restaurant loads, so a warning given during loading or hiring is counted
    // too.
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant({TrashPile}));
    Fill("TrashPile", "Trash", 2);
    EmployeeController& employee = Hire();
    StepFrames(60 * 5);
    EXPECT_EQ(Pile("TrashPile").Count(), 2);
    EXPECT_EQ(Carried(employee).Height(), 0);
    // The employee keeps seeing trash it cannot throw away for 300 frames, and a warning on each
    // of them would flood the log.
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "has no TrashBin"), 1);
}

TEST_F(EmployeeTest, ABinGoneWhileTrashIsCarriedLeavesTheTrashWithTheEmployee) {
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    Fill("TrashPile", "Trash", 2);
    EmployeeController& employee = Hire();
    // Count and not Height: both items have landed, so none is in the air when the bin goes.
    ASSERT_TRUE(StepUntil([&] { return Carried(employee).Count() == 2; }, 60 * 20));
    engine::Destroy(Object("Bin"));
    StepFrames(60 * 5);
    EXPECT_EQ(Carried(employee).Count(), 2);
    // It must not hold on to a chore that cannot be finished, even with its hands full.
    EXPECT_EQ(employee.CurrentActivity(), StackType::None);
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "TrashBin"), 1);
}

TEST_F(EmployeeTest, UpgradesReachEveryEmployeeAtOnceAndNewHiresStartWithThem) {
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    // More than the upgrades below cost together, so none is refused for lack of money.
    manager->AdjustMoney(1000000);
    EmployeeController& first = Hire();
    // Level 0 stats: speed 2.5 and room for 3 items. The template names no speed, so this value
    // comes from the game code.
    EXPECT_FLOAT_EQ(Agent(first).Speed(), 2.5f);
    EXPECT_EQ(first.Capacity(), 3);

    // Five levels together raise the speed by 0.5, from 2.5 to 3.0. The two capacity levels after
    // the loop give 3 + 2 = 5.
    for (int level = 0; level < 5; ++level) {
        manager->PurchaseUpgrade(Upgrade::EmployeeSpeed);
    }
    manager->PurchaseUpgrade(Upgrade::EmployeeCapacity);
    manager->PurchaseUpgrade(Upgrade::EmployeeCapacity);
    // No frame is stepped after the purchases, so they have to reach the working employee within
    // the call itself.
    EXPECT_FLOAT_EQ(Agent(first).Speed(), 3.0f);
    EXPECT_EQ(first.Capacity(), 5);

    manager->PurchaseUpgrade(Upgrade::EmployeeAmount);
    StepFrames(1);
    ASSERT_EQ(Employees().size(), 2u);
    // Hired after the speed and capacity upgrades, so it has to pick them up from the data as it
    // starts.
    EmployeeController& hired = *Employees().back();
    EXPECT_FLOAT_EQ(Agent(hired).Speed(), 3.0f);
    EXPECT_EQ(hired.Capacity(), 5);
}

TEST_F(EmployeeTest, ARestaurantStartedWithHiredStaffHasThemAtWorkAtOnce) {
    game::RestaurantData saved("Restaurant01", 500);
    saved.EmployeeAmount = 2;
    // Saved before loading, because the restaurant reads its staff from the save when it starts.
    ASSERT_TRUE(game::SaveSystem::SaveData(saved, "Restaurant01"));
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    // Enough for both: at 3 items each, neither employee can take all the work and leave the other
    // idle.
    Fill("FoodPile", "Food", 8);
    Fill("TrashPile", "Trash", 4);
    const std::vector<EmployeeController*> staff = Employees();
    ASSERT_EQ(staff.size(), 2u);
    for (EmployeeController* employee : staff) {
        // LoadRestaurant stepped a single frame and Fill none, so both still stand where they were
        // placed.
        EXPECT_LT(Distance(*employee, Object("EmployeePoint")), 0.5f);
        EXPECT_EQ(employee->Capacity(), 3);
    }
    // A sixth of a second: time to choose a chore, but far too little to finish one and be idle
    // again.
    StepFrames(10);
    for (EmployeeController* employee : staff) {
        EXPECT_NE(employee->CurrentActivity(), StackType::None);
    }
}

}  // namespace
