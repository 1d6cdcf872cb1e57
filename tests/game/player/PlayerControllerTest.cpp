// The player: joystick direction and speed, freezing, upgrades, footsteps, hand IK, camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "game/core/RestaurantManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::Vector3;

namespace {

// Drives one player through a small scene and measures the result from outside: a test scripts the
// joystick or sets a field, steps frames at 60 to the second, and compares position, facing, sound
// events or hand weight with worked numbers. SetUp builds the scene from JSON text and lets the
// player land near the origin before a test body runs. The upgrade and footstep tests step no
// frames of their own, so those effects have to happen inside the call that triggers them.
class PlayerControllerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Walk"});
        // The scene's Animator names the controller "Player", so the real controller file is
        // copied into the test content instead of a made-up one.
        WriteContent("animations/Player.json",
                     testing_support::ReadTextFile(std::string(STACKSERVE_CONTENT_DIR) +
                                                   "/animations/Player.json"));
        // The floor is 1 high and centred at y = -0.5, which puts its top at y = 0, the height the
        // landing test expects.
        WriteContent("scenes/Walk.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
            {"name": "Floor", "position": [0, -0.5, 0], "components": [
                {"type": "BoxCollider", "size": [100, 1, 100]}]},
            {"name": "Player", "tag": "Player", "components": [
                {"type": "CharacterMover"}, {"type": "Animator", "controller": "Player"},
                {"type": "AudioSource"},
                {"type": "PlayerController", "footsteps": ["Footstep1", "Footstep2"],
                 "stack": "Player/Stack", "leftHandTarget": "Player/Stack/Left"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}],
                           "children": [{"name": "Left", "position": [-0.2, 0, 0]}]}]},
            {"name": "Camera", "position": [-6, 10, -6], "components": [{"type": "CameraController"}]}
        ]})");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(10);  // settle on the floor
        player = PlayerController::instance();
        // A failed ASSERT in SetUp makes the framework skip the test body, so the tests use player
        // without a null check.
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        // The scripted stick is set through static calls, and two tests end with it deflected;
        // TearDown clears it even after a failed ASSERT.
        engine::Input::ClearScriptedAxes();
        EngineFixture::TearDown();
    }
    Vector3 Position() { return player->GetTransform().Position(); }
    PlayerController* player = nullptr;
};

TEST_F(PlayerControllerTest, JoystickTurnsBy45DegreesAndAnyDeflectionIsFullSpeed) {
    struct Case {
        engine::Vector2 stick;
        Vector3 direction;
    };
    const float d = std::sqrt(2.0f) / 2.0f;
    // World x is (stick.x + stick.y) * d and z is (stick.y - stick.x) * d, so up (0, 1) becomes
    // (d, 0, d). The last case, a deflection of 0.02, must give the same direction and speed as a
    // full push.
    for (Case c : {Case{{0.0f, 1.0f}, {d, 0, d}}, Case{{-1.0f, 0.0f}, {-d, 0, d}},
                   Case{{1.0f, 0.0f}, {d, 0, -d}}, Case{{0.0f, 0.02f}, {d, 0, d}}}) {
        const Vector3 start = Position();
        engine::Input::SetScriptedAxes(c.stick);
        StepFrames(60);
        const Vector3 moved = Position() - start;
        // 60 frames are one second, so the distance covered equals the speed of 3 units per
        // second. Height is left out, so settling on the floor does not count.
        EXPECT_NEAR(glm::length(Vector3(moved.x, 0, moved.z)), 3.0f, 0.1f)
            << "full speed for " << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(moved.x / 3.0f, c.direction.x, 0.03f);
        EXPECT_NEAR(moved.z / 3.0f, c.direction.z, 0.03f);
        EXPECT_NEAR(glm::dot(player->GetTransform().Forward(), c.direction), 1.0f, 1e-3f)
            << "faces its way";
    }
    engine::Input::ClearScriptedAxes();
    const Vector3 facing = player->GetTransform().Forward();
    StepFrames(10);
    EXPECT_EQ(player->GetTransform().Forward(), facing) << "standing still keeps the facing";
    EXPECT_FALSE(player->Owner().GetComponent<engine::Animator>()->GetBool("IsMoving"));
}

TEST_F(PlayerControllerTest, FlagFreezesThePlayerEvenInTheAir) {
    player->GetTransform().SetPosition(Vector3(0, 5, 0));
    player->flag = true;
    // The stick is pushed during the freeze as well, so the exact comparison below rules out both
    // walking and falling.
    engine::Input::SetScriptedAxes(engine::Vector2(1.0f, 0.0f));
    StepFrames(30);
    EXPECT_EQ(Position(), Vector3(0, 5, 0));
    player->flag = false;
    // The stick is still deflected during these two seconds, so the player also drifts sideways;
    // only the height is checked.
    StepFrames(120);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "falls and lands on the floor";
}

TEST_F(PlayerControllerTest, UpgradesRefreshSpeedAndCapacityAtOnce) {
    EXPECT_EQ(player->Capacity, 5);
    EXPECT_FLOAT_EQ(player->MoveSpeed(), 3.0f);
    RestaurantManager& manager = *RestaurantManager::Instance();
    manager.Data().PlayerCapacity = 1;
    manager.Data().PlayerSpeed = 5;
    // Writing Data() directly tells nobody; this event makes the player read the new levels.
    manager.OnUpgrade.Invoke();
    EXPECT_EQ(player->Capacity, 8);
    EXPECT_FLOAT_EQ(player->MoveSpeed(), 4.0f);
}

TEST_F(PlayerControllerTest, FootstepsBelowHalfWeightAreSilent) {
    engine::AudioSystem& sound = runtime->GetService<engine::AudioSystem>();
    sound.ClearEvents();
    player->OnAnimationEvent("Footstep", 0.4f);
    EXPECT_TRUE(sound.Events().empty());
    // The limit is inclusive: a weight of exactly 0.5 sounds.
    player->OnAnimationEvent("Footstep", 0.5f);
    ASSERT_EQ(sound.Events().size(), 1u);
    EXPECT_EQ(sound.Events()[0].clip.rfind("Footstep", 0), 0u);
}

TEST_F(PlayerControllerTest, HandsRiseAt3Point5PerSecondWhileCarryingAndTheCameraFollows) {
    engine::SceneObject& item = engine::SceneObject::Create("Food");
    player->Stack()->AddToStack(item, StackType::Food);
    StepFrames(6);  // 0.1 s
    // 6 frames * 3.5 / 60 = 0.35, and the tolerance allows for about one frame's step of 0.058.
    EXPECT_NEAR(player->IKWeight(), 0.35f, 0.06f);
    // Full weight takes 1 / 3.5 s, about 17 frames. After 26 the unclamped value would be 1.52, so
    // this also checks the cap at 1.
    StepFrames(20);
    EXPECT_FLOAT_EQ(player->IKWeight(), 1.0f);
    engine::Animator& animator = *player->Owner().GetComponent<engine::Animator>();
    EXPECT_FLOAT_EQ(animator.GetIKPositionWeight(engine::AvatarIKGoal::LeftHand), 1.0f);

    // Where the scene puts the camera, measured from the player's start at the origin.
    const Vector3 sceneOffset(-6.0f, 10.0f, -6.0f);
    CameraController& camera = *engine::FindObjectOfType<CameraController>();
    const Vector3 start = Position();
    engine::Input::SetScriptedAxes(engine::Vector2(0.0f, 1.0f));
    StepFrames(30);
    ASSERT_GT(glm::length(Position() - start), 1.0f) << "the player walked away";
    const Vector3 cameraAt = camera.GetTransform().Position();
    // A camera one frame late would be 3 / 60 = 0.05 units off, far beyond this tolerance, so it
    // has to follow within the same frame.
    EXPECT_NEAR(glm::length(cameraAt - (Position() + sceneOffset)), 0.0f, 1e-4f)
        << "the camera keeps the offset it had at the start";
}

}  // namespace
