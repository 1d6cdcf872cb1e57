// The bot and a staff desk, in a small room: a desk zone that shows a staff panel (rows of
// the employee upgrades, a close button, a blocker over the screen) while the player stands
// in it, a hint zone that shows a panel with no rows, and five purchases on the manager's
// list: two stations and levels of them. The bot finds the desk by what its panel sells, hires
// through the rows and closes the panel; the spending plan hires first, puts new stations and the
// next purchase before other upgrades and ranks staff ahead of the player's.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/StaffChore.h"
#include "game/autoplay/UpgradePlan.h"
#include "game/core/RestaurantData.h"
#include "game/core/SaveSystem.h"
#include "game/player/PlayerController.h"
#include "game/stations/Unlockable.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::Upgrade;

// Builds one row object from the shipped template, overriding the height and the upgrade sold on
// the template's root ("."). It ends without a comma, so the caller joins the rows.
std::string Row(const char* name, const char* upgrade, int y) {
    return R"({"template": "UpgradeRow", "name": ")" + std::string(name) +
           R"(", "overrides": {".": {"UiRect": {"anchoredPosition": [0, )" + std::to_string(y) +
           R"(, 0]}, "UpgradeHandler": {"upgradeType": ")" + upgrade + R"("}}}})";
}

// Each test calls LoadRoom itself, as the balance and the starting place differ; SetUp prepares
// what is the same for all of them.
class StaffChoresTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        UseContent({"Restaurant01"});
        // The rows come from the shipped template, so the bot is tested against the row that
        // players tap and not a copy that could drift from it.
        WriteContent("templates/UpgradeRow.json",
                     testing_support::ReadTextFile(std::string(STACKSERVE_CONTENT_DIR) +
                                                   "/templates/UpgradeRow.json"));
        // The manager names this template for its employees. An empty object will do, because the
        // tests read levels and money, not what the staff do.
        WriteContent("templates/Employee.json", R"({})");
    }
    // Opens the room with `record`'s balance and levels; the player starts at `playerAt`.
    void LoadRoom(const game::RestaurantData& record, const char* playerAt = "[0, 0, 0]") {
        // The record has to be saved before the scene loads, as that is how the manager comes to
        // start with this balance.
        game::SaveSystem::SaveData(record, "Restaurant01");
        // Rows named for nothing they sell: the bot goes by their upgrade type.
        const std::string rows = Row("RowA", "EmployeeSpeed", 300) + "," +
                                 Row("RowB", "EmployeeAmount", 600) + "," +
                                 Row("RowC", "EmployeeCapacity", 900);
        // Five purchases come from two stations: the first mention of S0 or S1 is a new station, a
        // repeated one a level of it. A player at the origin stands outside both zones: the desk's
        // covers 4 to 6 on x and z, the hint's -4 to -2 on x and 2 to 4 on z. So a panel that
        // shows there was opened by walking.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "baseUnlockPrice": 1000, "unlockables": ["S0", "S1", "S0", "S1", "S0"],
                "employeePoint": "Kitchen", "employeeTemplate": "Employee"}]},
            {"name": "S0", "position": [9, 0, 9], "components": [{"type": "Unlockable"}]},
            {"name": "S1", "position": [9, 0, -9], "components": [{"type": "Unlockable"}]},
            {"name": "Kitchen", "position": [-6, 0, -6]},
            {"name": "Floor", "components": [
                {"type": "BoxCollider", "center": [0, -0.1, 0], "size": [24, 0.2, 24]},
                {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [24, 0.2, 24]}]},
            {"name": "Player", "tag": "Player", "position": )" +
                                                     std::string(playerAt) + R"(, "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}]}]},
            {"name": "Hint", "position": [-3, 0, 3], "components": [
                {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": true},
                {"type": "Activator", "linkedObject": "Canvas/Hint"}]},
            {"name": "Desk", "position": [5, 0, 5], "components": [
                {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": true},
                {"type": "Activator", "linkedObject": "Canvas/StaffPanel"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Joystick", "components": [
                    {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
                    {"type": "FloatingJoystick"}]},
                {"name": "Hint", "active": false, "components": [{"type": "UiRect",
                    "size": [200, 100, 0]}]},
                {"name": "StaffPanel", "active": false, "components": [{"type": "UiRect",
                    "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "size": [0, 0, 0]}],
                 "children": [
                    {"name": "Blocker", "components": [{"type": "UiRect", "anchorMin": [0, 0, 0],
                        "anchorMax": [1, 1, 0], "size": [0, 0, 0]},
                        {"type": "UiImage", "raycastTarget": true}]},
                    )" + rows + R"(,
                    {"name": "Shut", "components": [{"type": "UiRect", "anchorMin": [0, 0, 0],
                        "anchorMax": [0, 0, 0], "pivot": [0, 0, 0], "size": [120, 120, 0]},
                        {"type": "UiImage"}, {"type": "UiButton"},
                        {"type": "PanelButton", "panel": "Canvas/StaffPanel", "opens": false}]}
                 ]}]}]})");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        // A frame has to pass before the zones notice the player: a test that starts in the desk's
        // zone expects the panel to be open when this method returns.
        StepFrames(1);
        manager = game::RestaurantManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    bool PanelShown() { return Object("Canvas/StaffPanel").ActiveInHierarchy(); }
    // Counts time at 60 frames a second, so 2.0 is 120 frames. The bot steps before each frame so
    // that the frame acts on what it just did.
    void Play(double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            bot.Step();
            StepFrames(1);
        }
    }

    // Borrowed from the loaded scene and set by LoadRoom; it is null until then.
    game::RestaurantManager* manager = nullptr;
    game::AutoplayBot bot;
};

TEST_F(StaffChoresTest, AtTheDeskItHiresTheFirstTwoThroughThePanelAndClosesIt) {
    // The first hires come before the next purchase (1000): 250 and 400.
    LoadRoom(game::RestaurantData("Restaurant01", 700));
    // The hint zone is linked to a panel as well, so finding the right desk depends on the rows in
    // the panel and not on the zone.
    ASSERT_NE(game::StaffChore::FindDesk(), nullptr);
    EXPECT_EQ(&game::StaffChore::FindDesk()->Owner(), &Object("Desk"));
    // The panel opens and closes again within the run, so its state at the end cannot show that it
    // was ever open. This remembers it, which is why the loop is written out instead of calling
    // Play.
    bool shown = false;
    // The full 20 seconds are played even when the hires are done early, so a bot that opened the
    // panel again or bought more would be caught.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        bot.Step();
        StepFrames(1);
        shown = shown || PanelShown();
    }
    EXPECT_TRUE(shown) << "it walked into the desk's zone";
    EXPECT_EQ(manager->GetUpgradeLevel(Upgrade::EmployeeAmount), 2);
    // 700 - 250 - 400 leaves 50, short of the 550 a third hire costs, so the exact balance also
    // shows that nothing else was bought.
    EXPECT_EQ(manager->GetMoney(), 50);
    EXPECT_FALSE(PanelShown()) << "closed on its button";
    EXPECT_FALSE(Object("Canvas/Hint").ActiveInHierarchy()) << "the hint zone is no desk";
    EXPECT_EQ(bot.Stuck(), 0);
}

TEST_F(StaffChoresTest, APanelFoundOpenIsClosedEvenWithNothingToBuy) {
    // The start lies in the middle of the desk's zone and the balance is 0, so closing the panel
    // is all there is to do in it.
    LoadRoom(game::RestaurantData("Restaurant01", 0), "[5, 0, 5]");
    ASSERT_TRUE(PanelShown()) << "the player starts in the desk's zone";
    Play(2.0);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(manager->GetUpgradeLevel(Upgrade::EmployeeAmount), 0);
}

TEST_F(StaffChoresTest, SpendingHiresFirstThenPutsNewStationsAndTheNextPurchaseFirst) {
    // Speed stands before capacity in this list, yet the plan is expected to choose capacity where
    // both cost 250, so list order alone does not decide.
    const std::vector<Upgrade> all = {Upgrade::EmployeeSpeed,  Upgrade::EmployeeCapacity,
                                      Upgrade::EmployeeAmount, Upgrade::PlayerSpeed,
                                      Upgrade::PlayerCapacity, Upgrade::Profit};
    // Purchases: S0 (bought below), the new S1, then levels of both: 1000, 1100, 1210, 1331,
    // 1464. Upgrades cost 250, 400, 550, 850, 1250 by level.
    struct Case {
        const char* what;
        int64_t money;
        int32_t purchasesMade;
        int32_t hired;
        int32_t otherLevels;  // every upgrade but EmployeeAmount
        // Empty means that the plan buys nothing now and keeps the money.
        std::optional<Upgrade> next;
        int32_t paid = 0;  // into the purchase for sale
    };
    // With two purchases made the next costs 1210: 1300 - 250 = 1050 would dip into it, 1500 - 250
    // = 1250 does not. At 1800 a third hire would leave 1250, enough for the next purchase, but
    // 550 is held to be too much beside the 4005 still to pay (1210 + 1331 + 1464). At 4600 it
    // leaves 4050, which covers all of that. In the last case 1000 of 1464 is paid, so just 464 is
    // left.
    const Case cases[] = {
        {"a first hire before a new station", 300, 1, 0, 0, Upgrade::EmployeeAmount},
        {"the second hire too", 450, 1, 1, 0, Upgrade::EmployeeAmount},
        {"nothing else before a new station, even from spare money", 1400, 1, 2, 0, std::nullopt},
        {"nothing that dips into the next purchase", 1300, 2, 2, 0, std::nullopt},
        {"staff ahead of the player's at the same price", 1500, 2, 2, 0, Upgrade::EmployeeCapacity},
        {"not one that costs much beside the purchases left", 1800, 2, 2, 5, std::nullopt},
        {"anything once every purchase left is covered", 4600, 2, 2, 5, Upgrade::EmployeeAmount},
        {"anything once every purchase is made", 250, 5, 5, 0, Upgrade::EmployeeCapacity},
        {"no first hire when little is left to buy", 300, 4, 0, 0, std::nullopt, 1000},
    };
    LoadRoom(game::RestaurantData("Restaurant01", 0), "[-9, 0, -9]");
    // Changing the count in the record does not unlock anything in the room. S0 is unlocked for
    // real, so that its next entry stands for a level and not for a new station.
    Object("S0").GetComponent<game::Unlockable>()->Unlock(false);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // This is the manager's own record, not a copy, so one loaded room serves every case. Each
        // case sets all the fields that the cases vary, and nothing carries over from the one
        // before.
        game::RestaurantData& record = manager->Data();
        record.Money = test.money;
        record.UnlockCount = test.purchasesMade;
        record.PaidAmount = test.paid;
        record.EmployeeAmount = test.hired;
        record.EmployeeSpeed = record.EmployeeCapacity = record.PlayerSpeed =
            record.PlayerCapacity = record.Profit = test.otherLevels;
        EXPECT_EQ(game::UpgradePlan::Next(*manager, all), test.next);
    }
}

TEST_F(StaffChoresTest, TheBotSavesForTheFirstTwoHiresOnlyWhileADeskSellsThemAndMuchIsLeftToBuy) {
    LoadRoom(game::RestaurantData("Restaurant01", 0), "[-9, 0, -9]");
    // The balance is 0, so saving depends on what is still to be hired and not on what can be paid
    // now.
    EXPECT_TRUE(game::UpgradePlan::SavingForHires(*manager));
    manager->Data().EmployeeAmount = 1;
    EXPECT_TRUE(game::UpgradePlan::SavingForHires(*manager));
    manager->Data().EmployeeAmount = 2;
    EXPECT_FALSE(game::UpgradePlan::SavingForHires(*manager));
    manager->Data().EmployeeAmount = 0;
    manager->Data().UnlockCount = 4;
    manager->Data().PaidAmount = 1000;  // 464 left of the last purchase
    EXPECT_FALSE(game::UpgradePlan::SavingForHires(*manager)) << "too little left to buy";
    // Puts the purchases back as they were for the first check, which was true with no hires. The
    // desk is then the one difference.
    manager->Data().UnlockCount = 0;
    manager->Data().PaidAmount = 0;
    Object("Desk").SetActive(false);  // as before the desk is bought
    EXPECT_FALSE(game::UpgradePlan::SavingForHires(*manager));
}

}  // namespace
