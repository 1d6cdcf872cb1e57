// Restaurant01's camera tours as shipped: a shot for every tour the tutorial asks for, each
// coming back to the follow view, and the first-visit look at the drive-thru lane, which waits
// hidden with the drive-thru until it is bought.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/render/CameraRig.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/CameraSwitcher.h"
#include "game/player/PlayerController.h"
#include "game/player/fristpointCam.h"
#include "game/stations/Unlockable.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Runs the tours on the shipped scene, not a built one, so the checks depend on the scene's own
// camera lists and object paths.
class CameraSwitchRestaurant01Test : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        // A fatal failure inside a helper only returns from that helper; the wrapper makes SetUp
        // stop too, before the switcher is looked up.
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(2);
        switcher = CameraSwitcher::instance();
        ASSERT_NE(switcher, nullptr);
    }
    // Gives the full scene path, which tells nested cameras apart, or an empty string while no
    // virtual camera is live.
    std::string Live() {
        const engine::VirtualCamera* live = runtime->GetService<engine::CameraRig>().LiveCamera();
        return live != nullptr ? live->Owner().Path() : "";
    }
    CameraSwitcher* switcher = nullptr;
};

TEST_F(CameraSwitchRestaurant01Test, EveryTutorialTourShowsItsOwnShotAndComesBackToTheFollowView) {
    // Must be fatal: the loop below indexes the list up to TutorialSteps, which needs one entry
    // more than that because entry 0 is the normal view.
    ASSERT_EQ(switcher->virtualCameras.size(), size_t{UnlockableBuyer::TutorialSteps + 1})
        << "the normal view and a shot for each tutorial purchase";
    EXPECT_EQ(Live(), "") << "the main camera follows the player on its own at start";
    std::string previous;
    for (int shot = 1; shot <= UnlockableBuyer::TutorialSteps; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        switcher->Switch = true;
        // One second in, the shot is still held; the 240 frames after the checks outlast the rest
        // of the tour.
        StepFrames(60);
        const std::string live = Live();
        EXPECT_EQ(live, switcher->virtualCameras[static_cast<size_t>(shot)]->Owner().Path());
        // Compares neighbouring shots only; the empty start value lets the first one pass.
        EXPECT_NE(live, previous);
        previous = live;
        EXPECT_TRUE(PlayerController::instance()->flag);
        StepFrames(4 * 60);
        EXPECT_EQ(Live(), "CameraTours/FollowCam");
        EXPECT_FALSE(PlayerController::instance()->flag);
    }
    // The index now equals the list size, so the request finds no shot. After 60 frames a tour
    // would still be holding the player frozen.
    switcher->Switch = true;  // a purchase past the tutorial's shots
    StepFrames(60);
    EXPECT_FALSE(PlayerController::instance()->flag);
    EXPECT_EQ(switcher->i, UnlockableBuyer::TutorialSteps + 1);
}

TEST_F(CameraSwitchRestaurant01Test, DriveThruLaneTourWaitsForTheDriveThruAndShowsTheLaneOnce) {
    EXPECT_EQ(fristpointCam::instance(), nullptr) << "hidden with the drive-thru";
    engine::SceneObject& driveThru = Object("DriveThru/DriveThru");
    driveThru.SetActive(true);  // as its first purchase shows it
    StepFrames(2);
    ASSERT_NE(fristpointCam::instance(), nullptr);
    EXPECT_EQ(Live(), "") << "showing the drive-thru does not cut to the lane";

    PlayerController& player = *PlayerController::instance();
    // Placing the player straight in the zone counts as the first entry.
    player.GetTransform().SetPosition(
        Object("DriveThru/DriveThru/FirstVisitZone").GetTransform().Position());
    StepFrames(60);
    EXPECT_EQ(Live(), "DriveThru/DriveThru/FirstVisitZone/LaneShot");
    EXPECT_TRUE(player.flag);
    StepFrames(4 * 60);
    EXPECT_EQ(Live(), "CameraTours/FollowCam");
    EXPECT_FALSE(player.flag);

    // Steps 6 units out along z and back to the same spot, with frames in between so that leaving
    // and entering register separately.
    const engine::Vector3 inside = player.GetTransform().Position();
    player.GetTransform().SetPosition(inside + engine::Vector3(0.0f, 0.0f, -6.0f));
    StepFrames(10);
    player.GetTransform().SetPosition(inside);
    // Half a second is enough for a repeated tour to have frozen the player, and too short for it
    // to have finished.
    StepFrames(30);
    EXPECT_FALSE(player.flag) << "a second visit plays nothing";
    EXPECT_EQ(Live(), "CameraTours/FollowCam");
}

}  // namespace
