// Upgrade rows and the panel's buttons: price and level shown, the button enabled exactly
// when the balance covers the price, "MAX" at the top, and a stale button that must not buy.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/player/PlayerController.h"
#include "game/ui/UpgradeHandler.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Each test saves a restaurant record with a chosen balance and capacity level, loads a small
// scene that starts from that record, and then works the panel through pointer events as a finger
// would. OpenPanelWith has to run first, because Manager, Panel and Row dereference what the
// loaded scene holds. After a tap the tests compare what the row shows (price text, button state,
// indicator colours) with what the manager and the player hold, so display and effect are checked
// together. The recurring question is when a row refreshes: on showing the panel or on a press,
// but not when the balance alone changes.
class UpgradeHandlerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        UseContent({"Restaurant01"});
        // The shipped row, so its wiring is tested too.
        WriteContent("templates/UpgradeRow.json",
                     testing_support::ReadTextFile(std::string(STACKSERVE_CONTENT_DIR) +
                                                   "/templates/UpgradeRow.json"));
        // The panel starts hidden. Its Blocker fills the canvas (anchors 0 to 1, size 0) and is
        // listed before the rows and Close, so those still get their taps while Open, which lies
        // outside the panel, is covered.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
            {"name": "Player", "components": [{"type": "PlayerController"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Open", "components": [{"type": "UiRect", "anchorMin": [1, 0, 0],
                    "anchorMax": [1, 0, 0], "pivot": [1, 0, 0], "size": [150, 150, 0]},
                    {"type": "UiImage"}, {"type": "UiButton"},
                    {"type": "PanelButton", "panel": "Canvas/Panel"}]},
                {"name": "Panel", "active": false, "components": [{"type": "UiRect",
                    "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "size": [0, 0, 0]}],
                 "children": [
                    {"name": "Blocker", "components": [{"type": "UiRect", "anchorMin": [0, 0, 0],
                        "anchorMax": [1, 1, 0], "size": [0, 0, 0]},
                        {"type": "UiImage", "raycastTarget": true}]},
                    {"template": "UpgradeRow", "name": "Capacity", "overrides": {".": {
                        "UiRect": {"anchoredPosition": [0, 300, 0]},
                        "UpgradeHandler": {"upgradeType": "PlayerCapacity"}}}},
                    {"template": "UpgradeRow", "name": "Profit", "overrides": {".": {
                        "UiRect": {"anchoredPosition": [0, 600, 0]},
                        "UpgradeHandler": {"upgradeType": "Profit"}}}},
                    {"name": "Close", "components": [{"type": "UiRect", "anchorMin": [0, 0, 0],
                        "anchorMax": [0, 0, 0], "pivot": [0, 0, 0], "size": [120, 120, 0]},
                        {"type": "UiImage"}, {"type": "UiButton"},
                        {"type": "PanelButton", "panel": "Canvas/Panel", "opens": false}]}]}]}
        ]})");
    }
    // Opens the restaurant with `money` and the capacity level given, then the panel.
    void OpenPanelWith(int64_t money, int32_t capacityLevel = 0) {
        // The record must be saved before the scene loads, since that load is where the manager
        // picks up the money and the level.
        RestaurantData record("Restaurant01", money);
        record.PlayerCapacity = capacityLevel;
        SaveSystem::SaveData(record, "Restaurant01");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        // A frame has to pass before the first tap, because Tap refuses an element that has not
        // been laid out.
        StepFrames(1);
        ASSERT_TRUE(Tap("Canvas/Open"));
        ASSERT_TRUE(Panel().ActiveSelf());
    }
    // A finger's tap on the middle of the element at `path`; false when it is not shown.
    bool Tap(const std::string& path) {
        engine::SceneObject* object = runtime->ActiveScene().FindByPath(path);
        const engine::UiRect* rect = object ? object->GetComponent<engine::UiRect>() : nullptr;
        // A missing object, an object without a UiRect and an element not yet laid out all give
        // false, so a mistyped path fails the caller's assertion instead of crashing.
        if (rect == nullptr || !rect->WasLaidOut()) {
            return false;
        }
        const engine::Vector2 at = rect->LastScreenRect().Center();
        // Down and up share pointer id 1 and the same point, which makes them one press on one
        // element.
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, at});
        // This frame lays out whatever the press has just shown, so that the next Tap can reach a
        // button inside a newly opened panel.
        StepFrames(1);
        // True means that the press was delivered, not that the button accepted it: a disabled
        // button gives true as well.
        return true;
    }
    RestaurantManager& Manager() { return *RestaurantManager::Instance(); }
    engine::SceneObject& Panel() { return *runtime->ActiveScene().FindByPath("Canvas/Panel"); }
    UpgradeHandler& Row(const std::string& name) {
        return *runtime->ActiveScene()
                    .FindByPath("Canvas/Panel/" + name)
                    ->GetComponent<UpgradeHandler>();
    }
    static const std::string& Price(UpgradeHandler& row) { return row.priceLabel->Text(); }
    static bool Buyable(UpgradeHandler& row) { return row.upgradeButton->Interactable(); }
    // How many indicators show a bought level; fails on any other colour.
    static int LitIndicators(UpgradeHandler& row) {
        int lit = 0;
        for (const auto& indicator : row.indicators) {
            const engine::Color color = indicator->GetColor();
            EXPECT_TRUE(color == row.activeColor || color == UpgradeHandler::InactiveColor);
            // The comparison adds 1 for a lit indicator and 0 for another, so one bought level
            // among five indicators gives 1.
            lit += color == row.activeColor;
        }
        return lit;
    }
    // Hiding and showing the panel makes its rows read the balance again. The check in the middle
    // proves that the panel really closed before it is opened once more.
    void Reopen() {
        ASSERT_TRUE(Tap("Canvas/Panel/Close"));
        ASSERT_FALSE(Panel().ActiveSelf());
        ASSERT_TRUE(Tap("Canvas/Open"));
    }
};

TEST_F(UpgradeHandlerTest, BuyingARowTakesEffectAtOnceAndRefreshesEveryRow) {
    OpenPanelWith(1000);
    UpgradeHandler& capacity = Row("Capacity");
    UpgradeHandler& profit = Row("Profit");
    EXPECT_EQ(Price(capacity), "250");
    EXPECT_TRUE(Buyable(capacity));
    EXPECT_EQ(LitIndicators(capacity), 0);

    ASSERT_TRUE(Tap("Canvas/Panel/Capacity/BuyButton"));
    // 1000 - 250 leaves 750, and the row moves on to the price of its second level, 400.
    EXPECT_EQ(Manager().GetMoney(), 750);
    EXPECT_EQ(Price(capacity), "400");
    EXPECT_EQ(LitIndicators(capacity), 1);
    // The player in the scene carries more at once: 5 without upgrades, 8 after the first.
    EXPECT_EQ(PlayerController::instance()->Capacity, 8);
    // A price follows the row's own level, so buying capacity leaves the profit row at 250.
    EXPECT_EQ(Price(profit), "250");

    // 750 - 400 leaves 350: the capacity row (550 next) turns off, profit (250) stays on,
    // without reopening the panel.
    ASSERT_TRUE(Tap("Canvas/Panel/Capacity/BuyButton"));
    EXPECT_EQ(Manager().GetMoney(), 350);
    EXPECT_EQ(Price(capacity), "550");
    EXPECT_FALSE(Buyable(capacity));
    EXPECT_TRUE(Buyable(profit));
}

TEST_F(UpgradeHandlerTest, ButtonIsEnabledExactlyWhenTheBalanceCoversThePrice) {
    struct Case {
        int64_t money;
        int32_t level;
        bool buyable;
    };
    // Each pair lies on both sides of a price: 250 at level 0 and 1250 at level 4. A balance equal
    // to the price is enough. The last case must stay last, because the steps after the loop go on
    // from its 1249 at level 4.
    for (Case c :
         {Case{250, 0, true}, Case{249, 0, false}, Case{1250, 4, true}, Case{1249, 4, false}}) {
        OpenPanelWith(c.money, c.level);
        EXPECT_EQ(Buyable(Row("Capacity")), c.buyable) << c.money << " at level " << c.level;
    }
    // Short by one, then covered: shown again, the row is buyable.
    EXPECT_FALSE(Buyable(Row("Capacity")));
    Manager().AdjustMoney(1);
    // 1249 + 1 covers the price, but the row learns of it only when it is shown again.
    Reopen();
    EXPECT_TRUE(Buyable(Row("Capacity")));
    ASSERT_TRUE(Tap("Canvas/Panel/Capacity/BuyButton"));
    EXPECT_EQ(Manager().GetUpgradeLevel(Upgrade::PlayerCapacity), 5);
    // The purchase takes the whole balance, 1250 - 1250, and raises level 4 to 5.
    EXPECT_EQ(Manager().GetMoney(), 0);
}

TEST_F(UpgradeHandlerTest, TopLevelShowsMaxAndStaysDisabledWhateverTheBalance) {
    // With a balance this far above any price used here, only the level can be what disables the
    // button.
    OpenPanelWith(1'000'000, MaxUpgradeLevel);
    UpgradeHandler& capacity = Row("Capacity");
    EXPECT_EQ(Price(capacity), "MAX");
    EXPECT_FALSE(Buyable(capacity));
    EXPECT_EQ(LitIndicators(capacity), MaxUpgradeLevel);
    ASSERT_TRUE(Tap("Canvas/Panel/Capacity/BuyButton"));
    // The tap reached a disabled button, so the unchanged balance shows that the press was
    // ignored.
    EXPECT_EQ(Manager().GetMoney(), 1'000'000);
}

TEST_F(UpgradeHandlerTest, StaleButtonRefreshesInsteadOfBuyingWhenTheBalanceFell) {
    OpenPanelWith(300);
    UpgradeHandler& capacity = Row("Capacity");
    ASSERT_TRUE(Buyable(capacity));
    // 300 - 100 leaves 200, below the price of 250, while the button keeps the state of its last
    // refresh.
    Manager().AdjustMoney(-100);  // the pay point takes money while the panel is open
    ASSERT_TRUE(Buyable(capacity)) << "a change of the balance alone does not refresh the row";

    ASSERT_TRUE(Tap("Canvas/Panel/Capacity/BuyButton"));
    // The press compares the price with the current balance, so nothing is spent and neither the
    // level nor the player's capacity moves.
    EXPECT_EQ(Manager().GetMoney(), 200);
    EXPECT_EQ(Manager().GetUpgradeLevel(Upgrade::PlayerCapacity), 0);
    EXPECT_EQ(PlayerController::instance()->Capacity, 5);
    EXPECT_FALSE(Buyable(capacity)) << "the press refreshed the row";
    EXPECT_EQ(Price(capacity), "250");
}

TEST_F(UpgradeHandlerTest, StaleButtonShowsMaxWhenTheLevelReachedTheTopElsewhere) {
    // One level below the top and with 5000 to spend, the row starts out buyable.
    OpenPanelWith(5000, MaxUpgradeLevel - 1);
    UpgradeHandler& capacity = Row("Capacity");
    ASSERT_TRUE(Buyable(capacity));
    // Writing to the record directly leaves the row showing the old level until it is pressed.
    Manager().Data().PlayerCapacity = MaxUpgradeLevel;  // raised without an upgrade event
    ASSERT_TRUE(Tap("Canvas/Panel/Capacity/BuyButton"));
    EXPECT_EQ(Manager().GetMoney(), 5000);
    EXPECT_EQ(Price(capacity), "MAX");
    EXPECT_FALSE(Buyable(capacity));
}

TEST_F(UpgradeHandlerTest, OpenPanelBlocksTouchesBehindItUntilClosed) {
    OpenPanelWith(1000);
    // The blocker covers the open button: a tap there is swallowed, not a joystick start.
    const engine::Vector2 openButton = runtime->ActiveScene()
                                           .FindByPath("Canvas/Open")
                                           ->GetComponent<engine::UiRect>()
                                           ->LastScreenRect()
                                           .Center();
    EXPECT_EQ(engine::Ui::FindTargetAt(openButton),
              runtime->ActiveScene().FindByPath("Canvas/Panel/Blocker"));
    // This point holds no control of the panel, so the blocker is the target while the panel is
    // open. Once it is closed the same point has no target at all, which leaves the touch to the
    // game.
    EXPECT_EQ(engine::Ui::FindTargetAt({270, 900}),
              runtime->ActiveScene().FindByPath("Canvas/Panel/Blocker"));
    ASSERT_TRUE(Tap("Canvas/Panel/Close"));
    EXPECT_FALSE(Panel().ActiveSelf());
    EXPECT_EQ(engine::Ui::FindTargetAt({270, 900}), nullptr);
}

}  // namespace
