// Walking the first restaurant: the walls hold, the floor carries, the patio's fence keeps the
// player near the door, and the grounds end.
#include <gtest/gtest.h>

#include "engine/content/ContentLibrary.h"
#include "engine/input/Input.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

namespace {

class RestaurantWalkTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(10);
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        // Read only after the opening frames, so every walk begins from where the player stands by
        // then, not from where the scene file puts it.
        start = player->GetTransform().Position();
    }
    void TearDown() override {
        // The scripted push is static state that WalkFromTheStart leaves set, so without this it
        // would carry over into the next test.
        engine::Input::ClearScriptedAxes();
        EngineFixture::TearDown();
    }
    engine::Vector3 WalkFromTheStart(engine::Vector2 push, int frames) {
        // Going back to the start first keeps the walks independent: the second push does not
        // begin where the first one ended.
        player->GetTransform().SetPosition(start);
        engine::Input::SetScriptedAxes(push);
        StepFrames(frames);
        return player->GetTransform().Position();
    }
    game::PlayerController* player = nullptr;
    engine::Vector3 start{0.0f};
};

TEST_F(RestaurantWalkTest, TheBackWallsHoldThePlayerInside) {
    for (engine::Vector2 push : {engine::Vector2(0, 1), engine::Vector2(-1, 0)}) {
        const engine::Vector3 at = WalkFromTheStart(push, 60 * 12);
        // Both axes are checked for either push, because a player pressed against a wall could
        // also slide along it and get out sideways.
        EXPECT_LT(std::abs(at.x), 10.0f) << push.x << "," << push.y;
        EXPECT_LT(std::abs(at.z), 12.0f) << push.x << "," << push.y;
        EXPECT_NEAR(at.y, 0.0f, 0.05f);
    }
}

TEST_F(RestaurantWalkTest, OutsideTheGroundsEndBeforeTheWorldDoes) {
    // These are the two directions the wall test leaves out, held for 1800 frames instead of 720
    // and with wider limits.
    for (engine::Vector2 push : {engine::Vector2(0, -1), engine::Vector2(1, 0)}) {
        const engine::Vector3 at = WalkFromTheStart(push, 60 * 30);
        EXPECT_NEAR(at.y, 0.0f, 0.05f) << "still on the ground";
        EXPECT_LT(std::abs(at.x), 18.5f);
        EXPECT_LT(std::abs(at.z), 20.5f);
    }
}

// Out of the door the player may step onto the patio, where customers come and go, but no
// further: the grass around has no paths back, for the bot or the staff.
TEST_F(RestaurantWalkTest, ThePatioFenceKeepsThePlayerNearTheDoor) {
    start = engine::Vector3(4.0f, 0.0f, -15.0f);
    // The joystick turns by 45 degrees: these push south, west and east.
    for (engine::Vector2 push :
         {engine::Vector2(0.7f, -0.7f), engine::Vector2(-0.7f, -0.7f), engine::Vector2(0.7f, 0.7f)}) {
        const engine::Vector3 at = WalkFromTheStart(push, 60 * 10);
        EXPECT_GT(at.x, -2.0f) << push.x << "," << push.y;
        EXPECT_LT(at.x, 10.0f) << push.x << "," << push.y;
        EXPECT_GT(at.z, -18.0f) << push.x << "," << push.y;
    }
}

}  // namespace
