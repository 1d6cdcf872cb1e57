// Tables: tablemates wait for each other and eat together, tips by the Profit level, trash
// after the meal, leaving through the exit; the counter's seat search (part-filled first, never
// a table with trash or not bought); tables without seats or food; the content rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiText.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CustomerController.h"
#include "game/player/PlayerController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/Seating.h"
#include "tests/game/people/CounterFixture.h"

namespace {

using game::CustomerController;
using game::PoolManager;
using game::RestaurantManager;
using game::Seating;

// A counter (locked unless a test opens it) beside tables T0, T1 ... along +x, each with its
// seats in a row, a table top, a trash pile and a tip pile; a player held still far away.
class SeatingTest : public testing_support::CounterFixture {
protected:
    // The base set-up runs first and the layout is changed afterwards. Nothing is loaded here:
    // tests can still change the fields, and they take effect when LoadRestaurant builds the
    // scene.
    void SetUp() override {
        CounterFixture::SetUp();
        // An empty object is enough for trash, as the tests just count the pieces and move them.
        WriteContent("templates/Trash.json", R"({})");
        // One item per order makes the amount of food stocked equal to the number of customers it
        // can serve.
        maxOrder = 1;
        layout.customerWalk = R"("speed": 6, "acceleration": 40)";
        layout.pools = R"({"itemTemplate": "Food", "size": 20},
                          {"itemTemplate": "Money", "size": 50},
                          {"itemTemplate": "Trash", "size": 20})";
        layout.floorSize = "[60, 0.2, 60]";
        layout.playerPosition = "[-25, 0, 25]";
        layout.spotPosition = "[-5, 0, -5]";
        layout.moneyPosition = "[-5, 0, 8]";
    }

    // Builds one table as JSON. TableObject(1, 2) puts T1 at (8, 0, 6), with seats S0 and S1 at x
    // -1 and 0 relative to it, both 1.5 in front along -z. Tables are 6 apart along z.
    std::string TableObject(int index, int seatCount) const {
        const std::string name = "T" + std::to_string(index);
        std::string seatNames;
        std::string seatObjects;
        for (int seat = 0; seat < seatCount; ++seat) {
            const std::string seatName = "S" + std::to_string(seat);
            // The comma goes before each name but the first, so the seat list is valid for any
            // count, including none.
            seatNames += std::string(seat ? ", " : "") + "\"" + name + "/" + seatName + "\"";
            // Each seat object ends with a comma because Top, Trash and Tips follow it in the list
            // of children.
            seatObjects += R"({"name": ")" + seatName + R"(", "position": [)" +
                           std::to_string(seat - 1) + ", 0, -1.5]},";
        }
        return R"({"name": ")" + name + R"(", "position": [8, 0, )" + std::to_string(index * 6) +
               R"(], "components": [{"type": "Seating", "baseEatTime": )" +
               std::to_string(baseEatTime) + R"(, "baseTipChance": )" +
               std::to_string(baseTipChance) + R"(, "seats": [)" + seatNames +
               R"(], "tableTop": ")" + name + R"(/Top", "trashPile": ")" + name +
               R"(/Trash", "tipMoneyPile": ")" + name + R"(/Tips"}], "children": [)" + seatObjects +
               R"({"name": "Top", "position": [0, 0.8, 0]},
                  {"name": "Trash", "position": [0, 0.8, 0], "components": [
                      {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                      {"type": "ObjectPile", "stackType": "Trash"}]},
                  {"name": "Tips", "position": [0, 0, 2], "components": [
                      {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                      {"type": "MoneyPile"}]}]})";
    }

    void LoadRestaurant(const std::vector<int>& seatsPerTable) {
        // Cleared first because a test may load more than once; otherwise the tables of the
        // earlier load would be added again under the same names.
        layout.extraObjects.clear();
        for (size_t index = 0; index < seatsPerTable.size(); ++index) {
            // The leading comma lets each table continue a list of objects that has already begun.
            layout.extraObjects += "," + TableObject(static_cast<int>(index), seatsPerTable[index]);
        }
        // The base name is needed because the version with a parameter hides the base method of
        // the same name.
        CounterFixture::LoadRestaurant();
    }

    // The table is looked up afresh on each call, so a reference from here belongs to the scene
    // loaded at that time and must not be kept across LoadRestaurant.
    Seating& Table(int index) {
        return *Object("T" + std::to_string(index)).GetComponent<Seating>();
    }
    // Buys table `index` and lets it start.
    Seating& OpenTable(int index, int levels = 1) {
        // Each Unlock raises the table by one level, so levels = 6 opens it and upgrades it five
        // times.
        for (int level = 0; level < levels; ++level) {
            Table(index).Unlock(false);
        }
        StepFrames(1);
        return Table(index);
    }
    game::ObjectPile& Trash(int index) {
        return *Object("T" + std::to_string(index) + "/Trash").GetComponent<game::ObjectPile>();
    }
    // Notes paid onto the tip pile, shown or not.
    int Tips(int index) {
        const auto& pile =
            *Object("T" + std::to_string(index) + "/Tips").GetComponent<game::MoneyPile>();
        return pile.Count() + pile.HiddenMoney();
    }
    // A customer carrying `food` items, given the next seat of `table` the way the counter
    // gives it, near the seat so the walk is short.
    engine::Ref<CustomerController> Arrive(Seating& table, int food) {
        // The customer starts 4 in front of the table and the seats are 1.5 in front, so seat S1
        // is a straight walk of 2.5.
        const engine::Vector3 near = table.GetTransform().Position() + engine::Vector3(0, 0, -4);
        engine::SceneObject* copy =
            engine::Instantiate(Counter().customerTemplate, near, engine::Quat::Identity());
        // EXPECT is used in this helper because the fatal ASSERT forms need a function that
        // returns void, and this one returns a reference.
        EXPECT_NE(copy, nullptr);
        CustomerController* customer = copy->GetComponent<CustomerController>();
        // This customer was not sent by the counter, so it has to be told where the exit is before
        // it can walk out after the meal.
        customer->ExitPoint(Object("Counter/Exit").GetTransform().Position());
        // The food is handed over before the seat is given, so the customer already carries it
        // when the walk to the table begins. With food = 0 it arrives with nothing.
        for (int item = 0; item < food; ++item) {
            customer->FillOrder(*PoolManager::Instance()->SpawnObject("Food"));
        }
        // Occupy takes the seat at once, before the customer has walked to it, so the table's
        // counts change as soon as this helper returns. It gives null when there is no seat to
        // offer, and the check below keeps that from being dereferenced.
        engine::Transform* seat = table.Occupy(*customer);
        EXPECT_NE(seat, nullptr);
        if (seat != nullptr) {
            customer->AssignSeat(*seat);
        }
        // The reference turns null once the customer is destroyed, which is how the tests notice
        // that a guest has gone.
        return engine::Ref<CustomerController>(customer);
    }
    void ClearTrash(int index) {
        game::WobblingStack& carried = *player->Stack();
        // The trash goes onto the player's stack one piece at a time, without the player having to
        // walk there.
        while (Trash(index).Count() > 0) {
            Trash(index).RemoveAndStackObject(carried);
        }
    }
    // The null check comes first, so a customer that is already gone counts as not ready instead
    // of being dereferenced.
    static bool Ready(const engine::Ref<CustomerController>& customer) {
        return customer.Get() != nullptr && customer->ReadyToEat();
    }

    // Both values are written into the scene's JSON, so a test that changes them must do so before
    // LoadRestaurant.
    float baseEatTime = 2.0f;
    float baseTipChance = 1.0f;
};

TEST_F(SeatingTest, TablematesWaitEatTogetherTipLeaveTrashAndWalkOut) {
    LoadRestaurant({2});
    Seating& table = OpenTable(0);
    // A base time of 2 s for a table with two seats gives 2 * 2 = 4 s.
    ASSERT_FLOAT_EQ(table.EatTime(), 4.0f);

    const auto first = Arrive(table, 2);
    EXPECT_TRUE(table.IsSemiFull());
    ASSERT_TRUE(StepUntil([&] { return Ready(first); }));
    // Three seconds at 60 frames a second, enough for an unwanted meal to show as missing food or
    // a tip.
    StepFrames(60 * 3);
    EXPECT_EQ(table.FoodCount(), 2) << "nobody eats alone at a table for two";
    EXPECT_EQ(Tips(0), 0);

    const auto second = Arrive(table, 1);
    // With both seats taken the table is neither part-filled nor empty, so neither answer offers
    // it to a new guest.
    EXPECT_FALSE(table.IsSemiFull());
    EXPECT_FALSE(table.IsEmpty());
    ASSERT_TRUE(StepUntil([&] { return Ready(second); }));
    // The table adds up what its guests brought, 2 + 1.
    EXPECT_EQ(table.FoodCount(), 3);
    // The clock starts once the second guest is ready, as the first one's wait is not part of the
    // meal.
    const double readyAt = engine::Time::Now();
    int trashWhileEating = 0;
    ASSERT_TRUE(StepUntil([&] {
        if (table.FoodCount() > 0) {
            // The largest count is kept while there is still food. The frame on which the food
            // runs out is left out, because trash may begin from then on.
            trashWhileEating = std::max(trashWhileEating, Trash(0).Count());
        }
        return table.FoodCount() == 0;
    }));
    // The whole meal lasts eatTime, after up to 0.3 s per guest to start eating.
    const double meal = engine::Time::Now() - readyAt;
    EXPECT_GE(meal, 4.0 + 0.2);
    // The upper limit is the 4 s meal, 2 * 0.3 s for two guests to start, and 0.1 s of slack for
    // whole frames.
    EXPECT_LE(meal, 4.0 + 0.6 + 0.1);
    EXPECT_EQ(trashWhileEating, 0) << "trash comes only once the food is gone";
    // Ten frames are about 0.17 s, enough for three pieces at that pace.
    StepFrames(10);  // one piece every 0.05 s
    EXPECT_EQ(Trash(0).Count(), 3) << "one piece per item eaten";
    // A tip per item at chance 1; at Profit 0 each is 2 to 4 notes.
    EXPECT_GE(Tips(0), 3 * 2);
    EXPECT_LE(Tips(0), 3 * 4);

    ASSERT_TRUE(StepUntil([&] { return first.Get() == nullptr && second.Get() == nullptr; }))
        << "both walk to the exit and are gone";
    // A guest's seat is free again by the time the guest is gone, though the table still cannot be
    // offered because of the trash.
    EXPECT_EQ(table.CustomerCount(), 0);
    EXPECT_FALSE(table.IsEmpty()) << "dirty until the trash is cleared";
    ClearTrash(0);
    EXPECT_TRUE(table.IsEmpty());
}

TEST_F(SeatingTest, StatsFollowTheLevelAndAProfitLevelBoughtWhileTheTableIsOpen) {
    baseEatTime = 5.0f;
    baseTipChance = 0.4f;
    LoadRestaurant({4});
    struct Case {
        float eatTime, tipChance;
    };
    // Level 1 gives 5 s * 4 seats = 20 s, and each further level takes off 4 s, a fifth of that.
    // The tip chance rises by 0.1 a level from its base of 0.4.
    const std::vector<Case> byLevel = {{20.0f, 0.4f}, {16.0f, 0.5f}, {12.0f, 0.6f}};
    for (size_t level = 0; level < byLevel.size(); ++level) {
        SCOPED_TRACE(level + 1);
        // No frame is stepped between the unlock and the checks, so the new stats must be in place
        // as soon as Unlock returns.
        Table(0).Unlock(false);
        EXPECT_FLOAT_EQ(Table(0).EatTime(), byLevel[level].eatTime);
        EXPECT_FLOAT_EQ(Table(0).TipChance(), byLevel[level].tipChance);
    }
    StepFrames(1);  // the table starts and listens for upgrades
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.AdjustMoney(1000000);
    for (int level = 1; level <= 5; ++level) {
        manager.PurchaseUpgrade(game::Upgrade::Profit);
        // The tip level must equal the number of Profit upgrades bought so far, right after each
        // purchase and with no frame in between.
        EXPECT_EQ(Table(0).TipLevel(), level) << "without waiting for an unlock";
    }
}

TEST_F(SeatingTest, TipsGrowWithTheProfitLevel) {
    LoadRestaurant({1});
    Seating& table = OpenTable(0);
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.AdjustMoney(1000000);
    for (int level = 0; level < 5; ++level) {
        manager.PurchaseUpgrade(game::Upgrade::Profit);
    }
    // Five items at a tip chance of 1 give exactly five tips, so the total depends just on the
    // size of each.
    const auto guest = Arrive(table, 5);
    ASSERT_TRUE(StepUntil([&] { return Ready(guest); }));
    ASSERT_TRUE(StepUntil([&] { return table.FoodCount() == 0; }));
    // Five tips of 2 to 9 notes at Profit 5; at Profit 0 they could not pass 20.
    EXPECT_GT(Tips(0), 5 * 4);
    EXPECT_LE(Tips(0), 5 * 9);
}

TEST_F(SeatingTest, TableWithTrashTakesNoNewGuestsUntilItIsCleared) {
    LoadRestaurant({1});
    Seating& table = OpenTable(0);
    // The trash is laid directly, without a meal, so it is the one thing that keeps this otherwise
    // free table from being offered.
    Trash(0).AddObject(*PoolManager::Instance()->SpawnObject("Trash"));
    EXPECT_FALSE(table.IsEmpty());
    EXPECT_FALSE(table.IsSemiFull());
    Counter().Unlock(false);
    Counter().Unlock(false);  // a hired worker serves
    StockFood(2);
    ASSERT_TRUE(StepUntil([&] {
        CustomerController* head = Counter().QueuedCustomer(0);
        // A count of 0 items still wanted does not by itself mean a customer was served, so
        // HasOrder is checked too. Together they mean the order was placed and fully handed over.
        return head != nullptr && head->HasOrder() && head->OrderCount() == 0;
    }));
    // The customer is remembered so the checks below can tell whether the same one is still at the
    // head or another has moved up.
    engine::Ref<CustomerController> served(Counter().QueuedCustomer(0));
    StepFrames(60 * 3);
    EXPECT_EQ(Counter().QueuedCustomer(0), served.Get()) << "it waits at the head of the line";
    EXPECT_EQ(table.CustomerCount(), 0);
    EXPECT_EQ(Object("Canvas/Bubble/Amount").GetComponent<engine::UiText>()->Text(), "NO SEAT!");

    ClearTrash(0);
    // The time allowed is short, 120 frames or two seconds, so the waiting customer has to be
    // seated soon after the table is cleared.
    ASSERT_TRUE(StepUntil([&] { return table.CustomerCount() == 1; }, 120));
    EXPECT_NE(Counter().QueuedCustomer(0), served.Get()) << "it left the line for the seat";
}

TEST_F(SeatingTest, CounterFillsAPartFilledTableBeforeOpeningAnotherAndSkipsUnboughtOnes) {
    baseEatTime = 20.0f;  // the meals outlast the test
    LoadRestaurant({2, 2, 2});
    OpenTable(0);
    OpenTable(1);
    Counter().Unlock(false);
    Counter().Unlock(false);
    // One item for each of the four seats that have been bought.
    StockFood(4);
    // The third table is left out of the sum, so the waits below are met by guests at the two
    // bought tables.
    auto seated = [&] { return Table(0).CustomerCount() + Table(1).CustomerCount(); };
    ASSERT_TRUE(StepUntil([&] { return seated() == 2; }));
    // Either table may be picked first. Two guests together give 2 and 0 or 0 and 2, so the larger
    // count is 2; one at each table would give 1 and fail.
    EXPECT_EQ(std::max(Table(0).CustomerCount(), Table(1).CustomerCount()), 2)
        << "the second guest joins the first";
    ASSERT_TRUE(StepUntil([&] { return seated() == 4; }));
    EXPECT_EQ(Table(0).CustomerCount(), 2);
    EXPECT_EQ(Table(1).CustomerCount(), 2);
    EXPECT_EQ(Table(2).CustomerCount(), 0) << "not bought";
}

TEST_F(SeatingTest, TableWithoutSeatsTakesNoOneAndRecordsNothing) {
    LoadRestaurant({1});
    Seating& table = OpenTable(0);
    table.seats.clear();  // content refuses this; a table built in code may have it
    // Having no guests and no trash is not enough to be empty: with no seat the table must say no
    // to both questions, or the counter would send someone there.
    EXPECT_FALSE(table.IsEmpty());
    EXPECT_FALSE(table.IsSemiFull());
    engine::SceneObject* copy = engine::Instantiate(
        Counter().customerTemplate, engine::Vector3(8, 0, -4), engine::Quat::Identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(table.Occupy(*copy->GetComponent<CustomerController>()), nullptr);
    // The refused customer must not be counted, or the table would wait for a guest who never sits
    // down.
    EXPECT_EQ(table.CustomerCount(), 0);
}

TEST_F(SeatingTest, MealsWithoutFoodOrWithoutTimeStillEndAndFreeTheTable) {
    struct Case {
        int levels, food;
        int maxFrames;  // from everyone ready to the food gone
    };
    // No food: the guest sits the meal out and leaves nothing. From level 6 the meal time
    // is 0 or less: one item a frame once eating starts.
    const Case cases[] = {{1, 0, 400}, {6, 3, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        // The scene is loaded anew for each case, so levels, trash and guests do not carry over.
        // The table reference is taken after this for the same reason.
        LoadRestaurant({1});
        Seating& table = OpenTable(0, c.levels);
        const auto guest = Arrive(table, c.food);
        ASSERT_TRUE(StepUntil([&] { return Ready(guest); }));
        // In the case without food this holds at once, so what that case really tests is the wait
        // below for the guest to leave. In the other, three items must be gone within 30 frames,
        // half a second.
        EXPECT_TRUE(StepUntil([&] { return table.FoodCount() == 0; }, c.maxFrames));
        ASSERT_TRUE(StepUntil([&] { return guest.Get() == nullptr; }));
        // One piece per item again: none for the guest without food and three for the other.
        EXPECT_EQ(Trash(0).Count(), c.food);
        ClearTrash(0);
        EXPECT_TRUE(table.IsEmpty());
    }
}

TEST_F(SeatingTest, GuestRemovedWhileSeatedHoldsUpNoOne) {
    LoadRestaurant({2});
    Seating& table = OpenTable(0);
    const auto stays = Arrive(table, 1);
    const auto goes = Arrive(table, 1);
    // The second guest has a seat but is removed before the table starts its meal. The table must
    // stop waiting for it, or the first guest would never eat.
    engine::Destroy(goes->Owner());
    ASSERT_TRUE(StepUntil([&] { return Ready(stays); }));
    ASSERT_TRUE(StepUntil([&] { return table.FoodCount() == 0; }));
    // The count must reach 0 even though one of the two guests never got up and left by itself.
    ASSERT_TRUE(StepUntil([&] { return table.CustomerCount() == 0; }));
    EXPECT_TRUE(StepUntil([&] { return stays.Get() == nullptr; })) << "it left";
}

TEST_F(SeatingTest, TablesWithoutTheirPartsOrWithSeatsElsewhereAreContentErrors) {
    // The valid parts, shared by the cases that test something else. There is no comma at the end,
    // so this has to come last among a case's fields.
    constexpr const char* Parts = R"("tableTop": "T/Top", "trashPile": "T/Trash",
        "tipMoneyPile": "T/Tips")";
    struct Case {
        std::string fields;
        std::string expected;  // the one error, after "<file>: T: "
    };
    // Each case breaks one rule and keeps the rest valid, so exactly one error is expected. In the
    // case with the wrong pile, T/Tips exists but is a money pile, which tests the kind of pile
    // and not a missing name.
    const Case cases[] = {
        {std::string(R"("seats": ["T/Seat", "Outside"], )") + Parts,
         "Seating.seats[1]: the seat 'Outside' lies outside this table: make it a child of 'T'"},
        {std::string(R"("seats": [], )") + Parts,
         "Seating.seats: a table seats someone: name at least one seat (a child)"},
        {R"("seats": ["T/Seat"], "trashPile": "T/Trash", "tipMoneyPile": "T/Tips")",
         "Seating.tableTop: name the point the customers put their food on"},
        {R"("seats": ["T/Seat"], "tableTop": "T/Top", "trashPile": "T/Tips",
            "tipMoneyPile": "T/Tips")",
         "Seating.trashPile: 'T/Tips' must hold trash: give it \"stackType\": \"Trash\""},
        {R"("seats": ["T/Seat"], "tableTop": "T/Top", "trashPile": "T/Trash")",
         "Seating.tipMoneyPile: name the MoneyPile the tips are laid on"},
        {std::string(R"("seats": ["T/Seat"], "baseTipChance": 1.5, )") + Parts,
         "Seating.baseTipChance: a chance lies from 0 to 1, got 1.500000"},
    };
    for (const Case& c : cases) {
        // Content is set up again for each case, with this one scene at index 0, which is the
        // index loaded below.
        UseContent({"Tables"});
        WriteContent("scenes/Tables.json", R"({"objects": [{"name": "Outside"},
            {"name": "T", "components": [{"type": "Seating", )" +
                                               c.fields + R"(}], "children": [
                {"name": "Seat"}, {"name": "Top"},
                {"name": "Trash", "components": [
                    {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                    {"type": "ObjectPile", "stackType": "Trash"}]},
                {"name": "Tips", "components": [
                    {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
                    {"type": "MoneyPile"}]}]}]})");
        // A content error must stop the scene from loading, not just be reported.
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.fields;
        // The whole list is compared, so a second error fails the case as much as a wrong text
        // does.
        EXPECT_EQ(
            content->LastErrors(),
            std::vector<std::string>{contentDir.Path() + "/scenes/Tables.json: T: " + c.expected})
            << c.fields;
    }
}

}  // namespace
