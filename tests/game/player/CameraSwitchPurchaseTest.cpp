// The pay point asks the camera switcher for a tour after each tutorial purchase, also when
// the player stays on it and buys one purchase after another. (The last purchase hides the pay
// point, and with it the request it would make a second later.)
#include <gtest/gtest.h>

#include "engine/platform/SettingsStore.h"
#include "engine/render/CameraRig.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/RestaurantManager.h"
#include "game/player/CameraSwitcher.h"
#include "game/stations/Unlockable.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/game/stations/StationFixture.h"

using namespace game;

namespace {

class CameraSwitchPurchaseTest : public testing_support::StationFixture {
protected:
    void LoadWithSwitcher(int shots) {
        Restaurant restaurant;  // all sold from one spot, so the pay point stays under the player
        restaurant.unlockables = R"(["S0", "S1", "S2"])";
        restaurant.stations =
            R"({"name": "S0", "position": [5, 0, 0], "components": [{"type": "Unlockable"}]},
               {"name": "S1", "position": [10, 0, 0], "components": [
                   {"type": "Unlockable", "buyingPoint": [-5, 0, 0]}]},
               {"name": "S2", "position": [15, 0, 0], "components": [
                   {"type": "Unlockable", "buyingPoint": [-10, 0, 0]}]},
               {"name": "Floor", "position": [0, -0.5, 0], "components": [
                   {"type": "BoxCollider", "size": [200, 1, 200]}]})";
        std::string list = R"("C0")";
        for (int shot = 1; shot <= shots; ++shot) {
            list += R"(, "C)" + std::to_string(shot) + R"(")";
        }
        restaurant.stations += R"(, {"name": "Switcher", "components": [
            {"type": "CameraSwitcher", "virtualCameras": [)" +
                               list + "]}]}";
        for (int camera = 0; camera <= shots; ++camera) {
            restaurant.stations += R"(, {"name": "C)" + std::to_string(camera) +
                                   R"(", "components": [{"type": "VirtualCamera"}]})";
        }
        LoadRestaurant(restaurant);
    }
    std::string Live() {
        const engine::VirtualCamera* live = runtime->GetService<engine::CameraRig>().LiveCamera();
        return live != nullptr ? live->Owner().Name() : "";
    }
};

TEST_F(CameraSwitchPurchaseTest, EachPurchaseMadeStandingOnThePayPointPlaysItsOwnTour) {
    LoadWithSwitcher(3);
    player->flag = false;  // stands on the floor; the tours freeze it
    StandOnBuyer();
    std::vector<std::string> shots;
    ASSERT_TRUE(StepUntil(
        [&]() {
            const std::string live = Live();
            if (!live.empty() && live != "C0" && (shots.empty() || shots.back() != live)) {
                shots.push_back(live);
            }
            return Manager().Data().IsUnlocked && !CameraSwitcher::instance()->IsTouring() &&
                   CameraSwitcher::instance()->PendingTours() == 0 && shots.size() >= 2;
        },
        60 * 30));
    EXPECT_EQ(shots, (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(CameraSwitcher::instance()->i, 3);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt("i1", -1), 3);
    EXPECT_FALSE(player->flag);
    EXPECT_EQ(Live(), "C0");
}

TEST_F(CameraSwitchPurchaseTest, PurchasesPastTheLastShotLeaveThePlayerFree) {
    LoadWithSwitcher(1);
    player->flag = false;
    StandOnBuyer();
    ASSERT_TRUE(StepUntil([&]() { return Manager().Data().IsUnlocked; }, 60 * 30));
    StepFrames(60 * 6);
    EXPECT_FALSE(player->flag);
    EXPECT_EQ(CameraSwitcher::instance()->i, 1 + 1);
    EXPECT_EQ(Live(), "C0");
}

}  // namespace
