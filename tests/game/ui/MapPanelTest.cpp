// The map as shipped: its button sits clear of the balance, the progress bar and the upgrade
// button, opens the map over a blocker that keeps touches from the joystick, on a first start
// only the running restaurant is open, and finishing each restaurant opens the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/player/PlayerController.h"
#include "game/ui/Map.h"
#include "tests/support/EngineFixture.h"

namespace {

constexpr const char* PanelPath = "Canvas/MapPanel";

class MapPanelTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Ui::SetScreenSize(540, 960);
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(5);
    }
    const engine::UiRect& RectOf(const std::string& path) {
        const engine::UiRect* rect = Object(path).GetComponent<engine::UiRect>();
        EXPECT_TRUE(rect != nullptr && rect->WasLaidOut()) << path << " is not shown";
        return *rect;
    }
    void Tap(const std::string& path) {
        const engine::Vector2 at = RectOf(path).LastScreenRect().Center();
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
    static bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
        return a.position.x < b.Max().x && b.position.x < a.Max().x && a.position.y < b.Max().y &&
               b.position.y < a.Max().y;
    }
    static std::string ButtonPath(int number) {
        return std::string(PanelPath) + "/Window/Restaurant" + std::to_string(number) +
               "/IconBack/Button";
    }
};

TEST_F(MapPanelTest, MapButtonStaysClearOfTheOtherControls) {
    for (int purchase = 0; purchase < 3; ++purchase) {
        game::RestaurantManager::Instance()->BuyUnlockable();  // the UPGRADE button shows
    }
    StepFrames(2);
    const engine::UiRect& map = RectOf("Canvas/MapButton");
    for (const char* other :
         {"Canvas/MoneyPanel", "Canvas/ProgressPanel", "Canvas/UpgradeButton"}) {
        EXPECT_FALSE(Overlap(map.LastScreenRect(), RectOf(other).LastScreenRect())) << other;
    }
}

TEST_F(MapPanelTest, FirstStartShowsTheRunningRestaurantOpenAndBlocksTouchesBehind) {
    ASSERT_FALSE(Object(PanelPath).ActiveSelf()) << "closed as the restaurant opens";
    Tap("Canvas/MapButton");
    ASSERT_TRUE(Object(PanelPath).ActiveInHierarchy());
    for (int number = 1; number <= 3; ++number) {
        const bool open = number == 1;
        engine::SceneObject& button = Object(ButtonPath(number));
        EXPECT_EQ(button.GetComponent<engine::UiButton>()->Interactable(), open) << number;
        EXPECT_EQ(button.GetComponent<engine::UiImage>()->Sprite() == engine::UiSprite::Lock, !open)
            << number;
    }

    // Over the blocker, beside the window: the joystick never sees the finger.
    const engine::Vector2 belowWindow{270.0f, 930.0f};
    EXPECT_LT(DragDistance(belowWindow), 0.01f);

    // The running restaurant's button only closes the map; then the same drag walks.
    Tap(ButtonPath(1));
    EXPECT_FALSE(Object(PanelPath).ActiveSelf());
    EXPECT_EQ(runtime->PendingSceneLoad(), -1);
    EXPECT_GT(DragDistance(belowWindow), 0.5f);
}

TEST_F(MapPanelTest, FinishingEachShippedRestaurantOpensTheNextOnTheMap) {
    // Restaurant N one purchase short of finished, the ones before it finished: the map
    // shows 1..N open, and after the last purchase 1..N+1.
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(game::Map::RestaurantName(number));
        ASSERT_TRUE(runtime->LoadSceneNow(number));
        StepFrames(1);
        const auto purchases =
            static_cast<int32_t>(game::RestaurantManager::Instance()->unlockables.size());
        game::RestaurantData record(game::Map::RestaurantName(number), 100000);
        record.UnlockCount = purchases - 1;
        ASSERT_TRUE(game::SaveSystem::SaveData(record, record.RestaurantID));
        ASSERT_TRUE(runtime->LoadSceneNow(number));
        StepFrames(5);

        auto openButtons = [&] {
            Tap("Canvas/MapButton");
            std::vector<bool> open;
            for (int button = 1; button <= 3; ++button) {
                engine::SceneObject& object = Object(ButtonPath(button));
                open.push_back(object.GetComponent<engine::UiButton>()->Interactable());
                EXPECT_EQ(object.GetComponent<engine::UiImage>()->Sprite(),
                          open.back() ? engine::UiSprite::Star : engine::UiSprite::Lock)
                    << button;
            }
            Tap(std::string(PanelPath) + "/Window/CloseButton");
            return open;
        };
        auto openUpTo = [](int last) {
            std::vector<bool> open;
            for (int button = 1; button <= 3; ++button) {
                open.push_back(button <= last);
            }
            return open;
        };
        EXPECT_EQ(openButtons(), openUpTo(number));
        game::RestaurantManager::Instance()->BuyUnlockable();
        StepFrames(5);
        EXPECT_EQ(openButtons(), openUpTo(number + 1));
        EXPECT_EQ(Object("Canvas/ProgressPanel/Text").GetComponent<engine::UiText>()->Text(),
                  "PROGRESS 100%");
    }
}

}  // namespace
