// A shipped restaurant loaded as a player finds it, with the player placed by the test: stand
// it anywhere, buy what is for sale on the pay point, read the interface's texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/Waypoints.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

class ShippedRestaurantFixture : public EngineFixture {
protected:
    // `offPayPoint` is where BuyNext leaves the player: a free stretch of that restaurant.
    ShippedRestaurantFixture(std::string scene, engine::Vector3 offPayPoint)
        : scene(std::move(scene)), offPayPoint(offPayPoint) {}

    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene(scene));
        StepFrames(1);
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // the test places the player
    }
    std::string Text(const std::string& path) {
        return Object(path).GetComponent<engine::UiText>()->Text();
    }
    void StandAt(engine::Vector3 where, int frames) {
        player->GetTransform().SetPosition(where);
        StepFrames(frames);
    }
    // Stands on the pay point until what is for sale is bought, then steps off it.
    void BuyNext() {
        game::RestaurantManager& manager = *game::RestaurantManager::Instance();
        const int before = manager.unlockCount();
        StandAt(Object("CounterArea/PayPoint").GetTransform().Position(), 1);
        for (int frame = 0; frame < 600 && manager.unlockCount() == before; ++frame) {
            StepFrames(1);
        }
        ASSERT_EQ(manager.unlockCount(), before + 1);
        StandAt(offPayPoint, 1);
    }

    // Cars drive spawn, lane from its far end to the window, exit: at car height nothing solid
    // may be in the way.
    static void ExpectClearCarRoute(const game::DriveThruCounter& driveThru) {
        std::vector<engine::Vector3> route{driveThru.spawnPoint->GetTransform().Position()};
        const std::vector<engine::Vector3> lane = driveThru.queuePoints->GetPoints();
        ASSERT_GE(lane.size(), 10u);
        route.insert(route.end(), lane.rbegin(), lane.rend());
        route.push_back(driveThru.despawnPoint->GetTransform().Position());
        const engine::Vector3 carHeight(0.0f, 0.7f, 0.0f);
        for (size_t leg = 0; leg + 1 < route.size(); ++leg) {
            const engine::Vector3 from = route[leg] + carHeight;
            const engine::Vector3 to = route[leg + 1] + carHeight;
            engine::RaycastHit hit;
            EXPECT_FALSE(
                engine::Physics::Raycast(from, to - from, engine::Vec3::Distance(from, to), hit))
                << "leg " << leg << " hits " << (hit.collider ? hit.collider->Owner().Name() : "");
        }
    }

    game::PlayerController* player = nullptr;

private:
    std::string scene;
    engine::Vector3 offPayPoint;
};

}  // namespace testing_support
