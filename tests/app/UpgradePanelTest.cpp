// The first restaurant's upgrade panel, as shipped: its button opens it over a blocker, its
// rows sell the player's upgrades, and its close button hides it.
#include <gtest/gtest.h>

#include "engine/content/ContentLibrary.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/UpgradeHandler.h"
#include "tests/support/EngineFixture.h"

namespace {

// Drives the shipped Restaurant01 scene through the pointer entry point a finger would use, then
// reads the outcome from the scene objects, the balance and the player controller. The fixture
// loads the scene anew for a test and turns object paths into screen points, which the tests tap
// one after another. Order matters: a control inside the panel can be aimed at only after a tap
// has opened the panel and a frame has laid it out, which is why a tap ends by stepping one.
constexpr const char* PanelPath = "Canvas/UpgradePanel";

class UpgradePanelTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Ui::SetScreenSize(540, 960);
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(5);
    }
    // The purchases that show the UPGRADE button (the counter, the first machine and table),
    // given away, so the balance stays at the starting 1000.
    void Buy(int purchases) {
        for (int purchase = 0; purchase < purchases; ++purchase) {
            game::RestaurantManager::Instance()->BuyUnlockable();
        }
        StepFrames(2);
    }
    engine::SceneObject* Find(const std::string& path) {
        return runtime->ActiveScene().FindByPath(path);
    }
    engine::Vector2 CentreOf(const std::string& path) {
        engine::SceneObject* object = Find(path);
        EXPECT_NE(object, nullptr) << path;
        const engine::UiRect* rect = object ? object->GetComponent<engine::UiRect>() : nullptr;
        EXPECT_TRUE(rect != nullptr && rect->WasLaidOut()) << path << " is not shown";
        return rect ? rect->LastScreenRect().Center() : engine::Vector2(-1.0f);
    }
    void Tap(engine::Vector2 at) {
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, at});
        StepFrames(1);
    }
    // How far the player walks while a finger drags up from `from` for half a second.
    float DragDistance(engine::Vector2 from) {
        game::PlayerController* player = game::PlayerController::instance();
        const engine::Vector3 before = player->GetTransform().Position();
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, from});
        engine::Ui::HandlePointer(
            {engine::PointerEvent::Kind::Move, 1, from + engine::Vector2(0, -80)});
        StepFrames(30);
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, from});
        StepFrames(1);
        return engine::Vec3::Distance(player->GetTransform().Position(), before);
    }
};

// Upgrades bought with the starting money before the restaurant can earn would leave nothing
// for its first stations.
TEST_F(UpgradePanelTest, ButtonShowsOnceTheCounterMachineAndTableAreBought) {
    EXPECT_FALSE(Find("Canvas/UpgradeButton")->ActiveInHierarchy()) << "a fresh restaurant";
    Buy(2);
    EXPECT_FALSE(Find("Canvas/UpgradeButton")->ActiveInHierarchy()) << "no table yet";
    Buy(1);
    EXPECT_TRUE(Find("Canvas/UpgradeButton")->ActiveInHierarchy());

    ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
    StepFrames(2);
    EXPECT_TRUE(Find("Canvas/UpgradeButton")->ActiveInHierarchy()) << "opened from the save";
}

TEST_F(UpgradePanelTest, ButtonOpensThePlayersRowsAndCloseHidesThem) {
    Buy(3);
    ASSERT_FALSE(Find(PanelPath)->ActiveSelf()) << "closed as the restaurant opens";
    Tap(CentreOf("Canvas/UpgradeButton"));
    ASSERT_TRUE(Find(PanelPath)->ActiveInHierarchy());

    const std::vector<game::UpgradeHandler*> rows =
        engine::FindObjectsOfType<game::UpgradeHandler>(false);
    std::vector<game::Upgrade> sold;
    for (game::UpgradeHandler* row : rows) {
        sold.push_back(row->upgradeType);
        EXPECT_EQ(row->priceLabel->Text(), "250");
        EXPECT_TRUE(row->upgradeButton->Interactable());
    }
    EXPECT_EQ(sold,
              (std::vector<game::Upgrade>{game::Upgrade::PlayerSpeed, game::Upgrade::PlayerCapacity,
                                          game::Upgrade::Profit}));

    const std::string window = std::string(PanelPath) + "/Window/";
    Tap(CentreOf(window + "PlayerSpeed/BuyButton"));
    EXPECT_EQ(game::RestaurantManager::Instance()->GetMoney(), 1000 - 250);
    EXPECT_FLOAT_EQ(game::PlayerController::instance()->MoveSpeed(), 3.2f);
    EXPECT_EQ(Find(window + "PlayerSpeed/BuyButton/Price")->GetComponent<engine::UiText>()->Text(),
              "400");

    Tap(CentreOf(window + "CloseButton"));
    EXPECT_FALSE(Find(PanelPath)->ActiveSelf());
    EXPECT_FALSE(Find("Canvas/UpgradeButton")->GetComponent<engine::UiButton>()->IsPressed());
}

TEST_F(UpgradePanelTest, OpenPanelSwallowsTouchesThatWouldWalkThePlayer) {
    Buy(3);
    const engine::Vector2 floor{270.0f, 880.0f};  // below the panel's window
    EXPECT_EQ(engine::Ui::FindTargetAt(floor), nullptr) << "closed, a touch there walks";
    Tap(CentreOf("Canvas/UpgradeButton"));
    EXPECT_EQ(engine::Ui::FindTargetAt(floor), Find(std::string(PanelPath) + "/Blocker"));

    // A drag there moves no joystick, so the player stays put; closed, the same drag walks.
    EXPECT_LT(DragDistance(floor), 1e-3f);
    Tap(CentreOf(std::string(PanelPath) + "/Window/CloseButton"));
    EXPECT_GT(DragDistance(floor), 0.5f);
}

}  // namespace
