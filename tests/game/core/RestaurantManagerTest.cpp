// The restaurant manager: first visits, money text, purchase prices and order, saving.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Locale.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/stations/Unlockable.h"
#include "game/ui/Map.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// A purchase that records how it was unlocked.
class TestStation : public Unlockable {
public:
    std::vector<bool> unlocks;  // the animate flag of each call
    // Appends instead of overwriting, so the list shows how often it was called as well as how:
    // true for a fresh purchase, false for one replayed from a save, and an empty list for a
    // station not unlocked.
    void Unlock(bool animate) override { unlocks.push_back(animate); }
};
// The scene JSON below refers to this class by the string "TestStation", so the registered name
// and that string must stay the same.
STACKSERVE_REGISTER_COMPONENT(TestStation);

// Listens to purchase progress from the moment it is enabled, as the progress bar does.
class ProgressListener : public engine::Behaviour {
public:
    // Values in order of arrival. With purchases in the scene the first entry comes from loading,
    // and each later one from a purchase.
    std::vector<float> reports;
    // Uses Instance() without a check, so the manager has to exist before this object is enabled.
    // The test scene lists Manager ahead of Listener.
    void OnEnable() override {
        RestaurantManager::Instance()->OnUnlock.Subscribe(
            *this, [this](float progress) { reports.push_back(progress); });
    }
};
STACKSERVE_REGISTER_COMPONENT(ProgressListener);

// Has no behaviour of its own. The Employee template carries it so that hired employees can be
// found and counted by type.
class EmployeeMarker : public engine::Behaviour {};
STACKSERVE_REGISTER_COMPONENT(EmployeeMarker);

// The saved record is read while the scene loads, so a test that needs an earlier save calls
// SaveRecord before LoadRestaurant. The accessors below need a loaded scene.
class RestaurantManagerTest : public testing_support::EngineFixture {
protected:
    // Restaurant01 with three purchases, a pay point, an employee point and a listener.
    void LoadRestaurant(const std::string& unlockables = R"(["S0", "S1", "S2"])") {
        // The position in this list is the scene index: 0 is Loading, 1 is Restaurant01 and 2 is
        // Restaurant02. LoadSceneNow, LoadRestaurant, Map::IsUnlocked and the saved LastSceneIndex
        // are all given these numbers.
        UseContent({"Loading", "Restaurant01", "Restaurant02"});
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        WriteContent("scenes/Restaurant02.json", R"({"objects": []})");
        WriteContent("templates/Employee.json", R"({"components": [{"type": "EmployeeMarker"}]})");
        // The unlockables argument is spliced in as raw JSON, so it must be a complete array; "[]"
        // lists nothing although S0 to S2 still exist. Each station has its own buying point, x =
        // 1, 2 or 3, so the buyer's position tells which purchase is on sale. The label starts as
        // "not set yet", so a money text on it must come from the manager.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "employeePoint": "EmployeePoint", "employeeTemplate": "Employee",
                "unlockableBuyer": "Buyer", "moneyDisplay": "Canvas/MoneyLabel",
                "unlockables": )" + unlockables + R"(}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "MoneyLabel", "components": [{"type": "UiRect"},
                    {"type": "UiText", "text": "not set yet"}]}]},
            {"name": "Listener", "components": [{"type": "ProgressListener"}]},
            {"name": "EmployeePoint", "position": [10, 0, -4], "rotation": [0, 30, 0]},
            {"name": "Buyer"},
            {"name": "S0", "components": [{"type": "TestStation", "buyingPoint": [1, 0, 0]}]},
            {"name": "S1", "components": [{"type": "TestStation", "buyingPoint": [2, 0, 0]}]},
            {"name": "S2", "components": [{"type": "TestStation", "buyingPoint": [3, 0, 0]}]}
        ]})");
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        StepFrames(1);
    }
    RestaurantManager& Manager() { return *RestaurantManager::Instance(); }
    // Index 1 finds the object "S1". The lookup is unchecked, so the index must be 0, 1 or 2.
    TestStation& Station(int index) {
        return *runtime->ActiveScene()
                    .FindByPath("S" + std::to_string(index))
                    ->GetComponent<TestStation>();
    }
    // Tests also call this after the buyer has been switched off, so they depend on the path
    // lookup finding inactive objects.
    engine::SceneObject& Buyer() { return *runtime->ActiveScene().FindByPath("Buyer"); }
    const std::string& MoneyLabel() {
        return runtime->ActiveScene()
            .FindByPath("Canvas/MoneyLabel")
            ->GetComponent<engine::UiText>()
            ->Text();
    }
    // Hands out the listener's own list, so a later call also sees the reports added since.
    std::vector<float>& Progress() {
        return runtime->ActiveScene()
            .FindByPath("Listener")
            ->GetComponent<ProgressListener>()
            ->reports;
    }
    // The file name is fixed to Restaurant01 whatever RestaurantID the record carries. The test
    // with a record naming another restaurant depends on that.
    void SaveRecord(RestaurantData record) { SaveSystem::SaveData(record, "Restaurant01"); }
};

TEST_F(RestaurantManagerTest, FirstVisitStartsWithStartingMoneyAndNoEmployees) {
    LoadRestaurant();
    EXPECT_EQ(Manager().GetMoney(), 1000);
    EXPECT_EQ(MoneyLabel(), "1k");
    EXPECT_EQ(Manager().restaurantID(), "Restaurant01");
    EXPECT_TRUE(engine::FindObjectsOfType<EmployeeMarker>(true).empty());
    EXPECT_FALSE(std::filesystem::exists(SaveSystem::PathOf("Restaurant01")))
        << "a fresh record waits for the next save point";
    // The scene index is saved as part of loading, even though the restaurant's own record is not
    // written yet.
    EXPECT_EQ(SaveSystem::LoadData<int32_t>("LastSceneIndex"), 1);
    EXPECT_EQ(Buyer().GetTransform().Position(), engine::Vector3(1, 0, 0));
    // Nothing of three is bought, hence 0.0. That it arrives at all shows the manager reports only
    // after the listener has subscribed.
    EXPECT_EQ(Progress(), std::vector<float>{0.0f});
}

TEST_F(RestaurantManagerTest, SavedEmployeesAreHiredAroundTheirPoint) {
    RestaurantData record("Restaurant01", 50);
    record.EmployeeAmount = 3;
    SaveRecord(record);
    LoadRestaurant();
    std::vector<EmployeeMarker*> employees = engine::FindObjectsOfType<EmployeeMarker>(true);
    ASSERT_EQ(employees.size(), 3u);
    for (EmployeeMarker* employee : employees) {
        engine::Transform& transform = employee->GetTransform();
        // Only the distance from EmployeePoint is checked, not an exact place, so employees may
        // stand anywhere within 3 units of it.
        EXPECT_LE(engine::Vec3::Distance(transform.Position(), engine::Vector3(10, 0, -4)), 3.0f);
        // The heading is taken from EmployeePoint, whose rotation in the scene is 30 degrees about
        // y.
        EXPECT_NEAR(transform.EulerAngles().y, 30.0f, 1e-3f);
        // Employees are placed at the root of the scene and do not hang under EmployeePoint.
        EXPECT_EQ(transform.Parent(), nullptr);
    }
}

// Balances below 1000, negative ones included, are written as plain digits. Larger ones are
// divided by the unit and shown with at most two decimals, without trailing zeros.
TEST_F(RestaurantManagerTest, FormattedMoneyShortensLargeBalancesOnly) {
    struct Case {
        int64_t money;
        const char* text;
    };
    // The unit is picked before rounding, so 999'999 is 999.999k and becomes "1000k", not "1m".
    // Halves round up: 1005 is 1.005k and gives "1.01k". Rounding a double would miss that,
    // because the nearest double to 1.005 lies just below it.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1k"},
                          {1500, "1.5k"},
                          {1234, "1.23k"},
                          {1005, "1.01k"},
                          {999'999, "1000k"},
                          {1'000'000, "1m"},
                          {2'500'000'000, "2.5b"},
                          {-5000, "-5000"},
                          {5'000'000'000'000, "5t"},
                          // Rounding boundaries: the third decimal decides, carries ripple up.
                          {1004, "1k"},
                          {1235, "1.24k"},
                          {1995, "2k"},
                          {9995, "10k"},
                          {99'995, "100k"},
                          {999'995, "1000k"},
                          {123'456'789, "123.46m"},
                          {999'999'999'999, "1000b"},
                          {1'000'000'000'000, "1t"},
                          {MaxMoney, "1000t"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RestaurantManager::GetFormattedMoney(c.money), c.text) << c.money;
    }
    engine::Locale::SetDecimalSeparator(",");
    EXPECT_EQ(RestaurantManager::GetFormattedMoney(1500), "1,5k");
    // The separator is shared by the whole process, so it is put back for the tests that run
    // afterwards. A failed EXPECT above does not skip this line.
    engine::Locale::SetDecimalSeparator(".");
}

TEST_F(RestaurantManagerTest, SavedBalanceShowsOnTheLabel) {
    SaveRecord(RestaurantData("Restaurant01", 2500));
    LoadRestaurant();
    EXPECT_EQ(MoneyLabel(), "2.5k");
}

TEST_F(RestaurantManagerTest, MoneyAdjustmentSaturatesAndUpdatesTheLabel) {
    struct Case {
        int64_t start;
        int32_t change;
        int64_t money;
        const char* label;
    };
    // The third row would overflow 64 bits if the sum were formed before the limit is applied. The
    // last row holds a change whose sign cannot be flipped in 32 bits. Results stay between 0 and
    // MaxMoney.
    const Case cases[] = {
        {1000, 500, 1500, "1.5k"},
        {MaxMoney - 5, 100, MaxMoney, "1000t"},
        {INT64_MAX - 5, INT32_MAX, MaxMoney, "1000t"},
        {10, -100, 0, "0"},
        {0, INT32_MIN, 0, "0"},
    };
    LoadRestaurant();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Writing to the record directly allows a start above MaxMoney, and leaves the label alone
        // until AdjustMoney refreshes it.
        Manager().Data().Money = c.start;
        Manager().AdjustMoney(c.change);
        EXPECT_EQ(Manager().GetMoney(), c.money);
        EXPECT_EQ(MoneyLabel(), c.label);
    }
}

TEST_F(RestaurantManagerTest, SavedPurchasesPastTheListCountAsTheWholeList) {
    RestaurantData record("Restaurant01", 10);
    record.UnlockCount = 50;
    SaveRecord(record);
    // The capture has to exist before the scene loads, since the warning is logged during loading.
    LogCapture log;
    LoadRestaurant();
    EXPECT_EQ(Manager().unlockCount(), 3);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "has 50 purchases but the scene lists only 3"),
              1);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Station(index).unlocks, std::vector<bool>{false}) << index;
    }
    // The saved record did not have this flag set; replaying up to the end of the list sets it.
    EXPECT_TRUE(Manager().Data().IsUnlocked);
}

TEST_F(RestaurantManagerTest, UnlockPricesFollowTheGrowthWithEvenRounding) {
    LoadRestaurant();
    std::vector<int32_t> prices;
    // Counts up to 6 are used although the scene lists three purchases, as the price depends on
    // the count and not on the list.
    for (int32_t bought = 0; bought <= 6; ++bought) {
        Manager().unlockCount(bought);
        prices.push_back(Manager().UnlockPrice());
    }
    // The prices fit 75 times 1.1 per purchase, rounded to a multiple of 5. After one purchase
    // 82.5 is 16.5 fives, and the tie goes to the even 16, giving 80. After six, 132.87 rounds to
    // 135.
    EXPECT_EQ(prices, (std::vector<int32_t>{75, 80, 90, 100, 110, 120, 135}));
}

TEST_F(RestaurantManagerTest, BuyingPutsTheNextOnSaleAndTheLastFinishesTheRestaurant) {
    LoadRestaurant();
    // A part payment towards the first price of 75. BuyUnlockable does not ask for the rest, and
    // it clears the amount so that the next purchase starts at 0.
    Manager().PaidAmount(60);
    Manager().BuyUnlockable();
    EXPECT_EQ(Station(0).unlocks, std::vector<bool>{true}) << "bought with its animation";
    EXPECT_EQ(Manager().unlockCount(), 1);
    EXPECT_EQ(Manager().PaidAmount(), 0);
    EXPECT_EQ(Buyer().GetTransform().Position(), engine::Vector3(2, 0, 0));
    // Read back from disk straight after the purchase, so buying is itself a save point.
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->UnlockCount, 1);

    Manager().BuyUnlockable();
    Manager().BuyUnlockable();
    EXPECT_TRUE(Manager().Data().IsUnlocked);
    EXPECT_FALSE(Buyer().ActiveSelf());
    std::optional<RestaurantData> saved = SaveSystem::LoadData<RestaurantData>("Restaurant01");
    EXPECT_TRUE(saved->IsUnlocked) << "saved in the same call";
    EXPECT_EQ(saved->UnlockCount, 3);
    // One report from loading and one for each of the three purchases: 0, 1/3, 2/3 and 1.
    ASSERT_EQ(Progress().size(), 4u);
    EXPECT_FLOAT_EQ(Progress()[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Progress().back(), 1.0f);

    LogCapture log;
    // A purchase past the end of the list changes nothing and is answered with a warning.
    Manager().BuyUnlockable();
    EXPECT_EQ(Manager().unlockCount(), 3) << "nothing left to buy";
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "already bought"), 1);
}

TEST_F(RestaurantManagerTest, FinishedRestaurantReplaysEveryPurchaseWithoutAnimation) {
    RestaurantData record("Restaurant01", 10);
    record.UnlockCount = 3;
    SaveRecord(record);
    LoadRestaurant();
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Station(index).unlocks, std::vector<bool>{false}) << index;
    }
    EXPECT_TRUE(Manager().Data().IsUnlocked);
    EXPECT_FALSE(Buyer().ActiveSelf());
    // Replaying three purchases gives a single report of the final state, not one report per
    // station.
    EXPECT_EQ(Progress(), std::vector<float>{1.0f});
}

TEST_F(RestaurantManagerTest, RecordNamingAnotherRestaurantLoadsAsThisOnes) {
    RestaurantData record("Restaurant02", 42);
    record.UnlockCount = 1;
    SaveRecord(record);  // in Restaurant01's file
    LogCapture log;
    LoadRestaurant();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning,
                                  "The save of Restaurant01 names the restaurant \"Restaurant02\""),
              1);
    // The file decides which restaurant this is; only the name is corrected, while money and
    // purchases are kept. One purchase is replayed, so the buyer waits at S1.
    EXPECT_EQ(Manager().GetMoney(), 42);
    EXPECT_EQ(Station(0).unlocks, std::vector<bool>{false});
    EXPECT_EQ(Buyer().GetTransform().Position(), engine::Vector3(2, 0, 0));
    Manager().SaveRecord();
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->RestaurantID, "Restaurant01");
}

TEST_F(RestaurantManagerTest, FinishedRecordOfALongerListNowOffersTheNewPurchases) {
    // Finished with two purchases; a content update has added a third since.
    RestaurantData record("Restaurant01", 500);
    record.UnlockCount = 2;
    record.IsUnlocked = true;
    SaveRecord(record);
    LogCapture log;
    LoadRestaurant();
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "now lists 3; the new ones are for sale"), 1);
    EXPECT_EQ(Station(0).unlocks, std::vector<bool>{false});
    EXPECT_EQ(Station(1).unlocks, std::vector<bool>{false});
    EXPECT_TRUE(Station(2).unlocks.empty());
    EXPECT_TRUE(Buyer().ActiveSelf());
    EXPECT_EQ(Buyer().GetTransform().Position(), engine::Vector3(3, 0, 0));
    // AllBought compares the count with the present list, here 2 of 3, while IsUnlocked remembers
    // that the restaurant was finished once. The two may differ.
    EXPECT_FALSE(Manager().AllBought());
    EXPECT_TRUE(Manager().Data().IsUnlocked) << "the next restaurant stays open";
    // Index 2 is Restaurant02, which stays open because Restaurant01's record keeps its flag.
    // Clearing the flag when the list grows would lock it again.
    EXPECT_TRUE(Map::IsUnlocked(2));

    Manager().BuyUnlockable();
    EXPECT_TRUE(Manager().AllBought());
    EXPECT_FALSE(Buyer().ActiveSelf());
}

TEST_F(RestaurantManagerTest, EmptyPurchaseListWarnsAndReportsNoProgress) {
    LogCapture log;
    LoadRestaurant("[]");
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "There are no unlockables present in the scene! Please add the necessary "
                        "unlockable items to proceed."),
              1);
    // With no purchases there is no fraction to report, as it would be 0 divided by 0.
    EXPECT_TRUE(Progress().empty());
    // An empty list does not count as a finished restaurant, so the buyer is not switched off.
    EXPECT_TRUE(Buyer().ActiveSelf());
}

TEST_F(RestaurantManagerTest, PauseAndResumeBothSave) {
    LoadRestaurant();
    const std::string path = SaveSystem::PathOf("Restaurant01");
    Manager().AdjustMoney(-250);
    runtime->SendApplicationPause(true);
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->Money, 750);
    // Without removing the file, the one written by the pause would still be there and would hide
    // a resume that saves nothing.
    std::filesystem::remove(path);
    runtime->SendApplicationPause(false);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(RestaurantManagerTest, LoadingTheCurrentRestaurantDoesNothingAndAnotherSavesFirst) {
    LoadRestaurant();
    Manager().LoadRestaurant(1);
    StepFrames(1);
    EXPECT_EQ(runtime->ActiveScene().Name(), "Restaurant01");
    // The first visit had written no record, so a missing file shows that the request was dropped
    // before the save that precedes a scene change.
    EXPECT_FALSE(std::filesystem::exists(SaveSystem::PathOf("Restaurant01")));

    Manager().AdjustMoney(5);
    Manager().LoadRestaurant(2);
    // Checked before a frame is stepped: the save is done inside the call, and the new scene is
    // active one frame later. The amount is 1000 + 5.
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->Money, 1005);
    StepFrames(1);
    EXPECT_EQ(runtime->ActiveScene().Name(), "Restaurant02");
}

}  // namespace
