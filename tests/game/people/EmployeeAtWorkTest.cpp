// A hired employee alone, with no player input, keeps a staffed counter stocked from a food
// pile and its tables clean for some game minutes, so customers keep being served.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "game/autoplay/RunTally.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/PoolManager.h"
#include "game/people/EmployeeController.h"
#include "game/stations/Seating.h"
#include "tests/game/people/CounterFixture.h"

namespace {

// Sets how many tables are written, unlocked and watched. The dirtySince initialiser in the test
// lists one value per table and has to follow a change here.
constexpr int TableCount = 2;

class EmployeeAtWorkTest : public testing_support::CounterFixture {
protected:
    void SetUp() override {
        // First, because the base writes the shared templates and prepares the content that the
        // lines below add to.
        CounterFixture::SetUp();
        WriteContent("templates/Trash.json", "{}");
        WriteContent("templates/Employee.json", R"({"components": [
            {"type": "NavAgent", "acceleration": 20, "stoppingDistance": 0.1},
            {"type": "EmployeeController", "stack": "Stack"}],
            "children": [{"name": "Stack", "position": [0, 1, 0.4],
                          "components": [{"type": "WobblingStack"}]}]})");
        // One item per customer, so the number served follows directly from the food the employee
        // brings.
        maxOrder = 1;
        // Replaces the fixture's list, so Food and Money are repeated with larger pools and Trash
        // is added for the tables.
        layout.pools = R"({"itemTemplate": "Food", "size": 40},
                          {"itemTemplate": "Money", "size": 80},
                          {"itemTemplate": "Trash", "size": 40})";
        layout.floorSize = "[60, 0.2, 60]";
        // A far corner, away from the spot, the piles and the tables, so that the player has no
        // part in the work.
        layout.playerPosition = "[-25, 0, 25]";
        layout.spotPosition = "[-5, 0, -5]";
        layout.moneyPosition = "[-5, 0, -8]";
        // Opens with a comma because it follows the counter in the object list. The loop below
        // adds a comma before each table for the same reason.
        layout.extraObjects = R"(,
            {"name": "FoodPile", "position": [-10, 0, 8], "components": [
                {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                {"type": "ObjectPile", "stackType": "Food"}]},
            {"name": "Bin", "position": [-10, 0, 0], "components": [
                {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                {"type": "TrashBin"}]})";
        for (int index = 0; index < TableCount; ++index) {
            layout.extraObjects += "," + TableObject(index);
        }
    }

    // Two seats in a row in front of the table, its top, trash pile and tip pile.
    static std::string TableObject(int index) {
        // The name is also the root of every path in the table. Table 0 stands at z = 4 and table
        // 1 at z = 10, so their seats lie at z = 2.5 and 8.5.
        const std::string name = "T" + std::to_string(index);
        return R"({"name": ")" + name + R"(", "position": [8, 0, )" +
               std::to_string(4 + index * 6) +
               R"(], "components": [{"type": "Seating", "baseEatTime": 3, "seats": [")" + name +
               R"(/S0", ")" + name + R"(/S1"], "tableTop": ")" + name + R"(/Top", "trashPile": ")" +
               name + R"(/Trash", "tipMoneyPile": ")" + name + R"(/Tips"}], "children": [
                  {"name": "S0", "position": [-1, 0, -1.5]}, {"name": "S1", "position": [1, 0, -1.5]},
                  {"name": "Top", "position": [0, 0.8, 0]},
                  {"name": "Trash", "position": [0, 0.8, 0], "components": [
                      {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                      {"type": "ObjectPile", "stackType": "Trash"}]},
                  {"name": "Tips", "position": [0, 0, 2.5], "components": [
                      {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                      {"type": "MoneyPile"}]}]})";
    }

    game::ObjectPile& Pile(const std::string& path) {
        return *Object(path).GetComponent<game::ObjectPile>();
    }
};

TEST_F(EmployeeAtWorkTest, AHiredEmployeeAloneKeepsTheCounterServedAndTheTablesClean) {
    ASSERT_NO_FATAL_FAILURE(LoadRestaurant());
    Counter().Unlock(false);
    Counter().Unlock(false);  // level 2: the hired worker serves without the player
    for (int index = 0; index < TableCount; ++index) {
        Object("T" + std::to_string(index)).GetComponent<game::Seating>()->Unlock(false);
    }
    // Made straight from the template, because this scene's manager is given neither an employee
    // template nor a point to hire at.
    engine::SceneObject* hired = engine::Instantiate(
        content->FindTemplate("Employee"), engine::Vector3(0, 0, 8), engine::Quat::Identity());
    ASSERT_NE(hired, nullptr);
    StepFrames(1);

    game::RunTally tally;
    // A negative time means the table is clean. Game time is not negative, so the mark cannot be
    // taken for a real start.
    double dirtySince[TableCount] = {-1.0, -1.0};
    double longestDirty = 0.0;
    int64_t servedBeforeLastMinute = 0;
    constexpr int Frames = 4 * 60 * 60;  // four game minutes
    for (int frame = 0; frame < Frames; ++frame) {
        // Frame 10800 of 14400. The count is taken before the frame is stepped, so the last check
        // covers the full final minute.
        if (frame == Frames - 60 * 60) {
            servedBeforeLastMinute = tally.Served();
        }
        // The food machine's part: its pile never runs dry for long.
        if (frame % 60 == 0 && Pile("FoodPile").Count() < 6) {
            // At most one item a second, and none while six or more lie there: supply stays steady
            // without the pile growing for four minutes.
            Pile("FoodPile").AddObject(*game::PoolManager::Instance()->SpawnObject("Food"));
        }
        StepFrames(1);
        // Read after the step, so the tally and the dirt times refer to the frame that has just
        // run.
        const double now = engine::Time::Now();
        tally.Observe(now);
        for (int index = 0; index < TableCount; ++index) {
            const bool dirty = Pile("T" + std::to_string(index) + "/Trash").Count() > 0;
            if (!dirty) {
                dirtySince[index] = -1.0;
            } else if (dirtySince[index] < 0.0) {
                dirtySince[index] = now;
            } else {
                // Measured on every dirty frame and not when the table is cleaned, so a table
                // still dirty at the end counts too. Trash seen from second 10 to second 25 gives
                // 15.
                longestDirty = std::max(longestDirty, now - dirtySince[index]);
            }
        }
    }
    // One employee shares its time between food and two tables: a table may wait while it
    // carries food, but never for good.
    EXPECT_GE(tally.Served(), 15);
    // A wait of up to a minute and a half passes. A table that is never cleaned again soon goes
    // beyond it.
    EXPECT_LT(longestDirty, 90.0);
    EXPECT_EQ(tally.StuckEmployees(), 0);
    // A total of 15 could be reached early and then stop. This fails if nobody is served after the
    // third minute.
    EXPECT_GT(tally.Served(), servedBeforeLastMinute) << "still serving in the last minute";
}

}  // namespace
