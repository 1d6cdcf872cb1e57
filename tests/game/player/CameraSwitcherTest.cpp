// Camera tours: the purchase tour of the camera switcher and the first-visit zone, their
// stored progress, and what keeps the player from staying frozen or the view lost: tours past
// the last camera, requests while a tour runs, and tours cut short.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/CameraRig.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/CameraSwitcher.h"
#include "game/player/PlayerController.h"
#include "game/player/fristpointCam.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

constexpr float Frame = 1.0f / 60.0f;

class CameraSwitcherTest : public testing_support::EngineFixture {
protected:
    // A player without a mover (it stands where tests put it), `cameras` virtual cameras
    // C0, C1, ... (C0 the normal view), the switcher over all of them, and `extra` objects.
    void LoadTours(int cameras, const std::string& extra = "") {
        std::string list;
        std::string objects;
        for (int index = 0; index < cameras; ++index) {
            const std::string name = "C" + std::to_string(index);
            list += (index > 0 ? ", \"" : "\"") + name + "\"";
            objects +=
                R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(index * 3) +
                R"(, 20, -10], "components": [{"type": "VirtualCamera", "blendSeconds": 0}]})";
        }
        UseContent({"Tours"});
        WriteContent("scenes/Tours.json", R"({"objects": [
            {"name": "Player", "tag": "Player", "position": [40, 0, 40], "components": [
                {"type": "SphereCollider", "radius": 0.5}, {"type": "PlayerController"}]},
            {"name": "Switcher", "components": [{"type": "CameraSwitcher", "virtualCameras": [)" +
                                              list + "]}]}" + objects +
                                              (extra.empty() ? "" : ", " + extra) + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        player = PlayerController::instance();
        ASSERT_NE(player, nullptr);
        StepFrames(1);
    }
    // A fresh runtime for the next case of a table; the data folder stays, so its tour
    // settings go.
    void Restart() {
        TearDown();
        SetUp();
        engine::SettingsStore::Shared().DeleteKey("i1");
        engine::SettingsStore::Shared().DeleteKey("flag1");
    }
    CameraSwitcher& Switcher() { return *CameraSwitcher::instance(); }
    // The object name of the live virtual camera; empty while the main camera follows alone.
    std::string Live() {
        const engine::VirtualCamera* live = runtime->GetService<engine::CameraRig>().LiveCamera();
        return live != nullptr ? live->Owner().Name() : "";
    }
    int StoredIndex() { return engine::SettingsStore::Shared().GetInt("i1", -1); }
    void RequestTour() { Switcher().Switch = true; }
    // Runs a whole purchase tour (about three seconds) and a little more.
    void StepPastTour() { StepFrames(4 * 60); }

    PlayerController* player = nullptr;
};

TEST_F(CameraSwitcherTest, FirstTourShowsShotOneForTwoSecondsThenComesBackAndStoresTwo) {
    LoadTours(3);
    EXPECT_EQ(Live(), "") << "shots wait switched off; the main camera follows the player";
    RequestTour();
    StepFrames(1);
    EXPECT_TRUE(player->flag) << "frozen from the first frame of the tour";
    StepFrames(2);
    EXPECT_EQ(Live(), "C1");
    StepFrames(static_cast<int>(1.9f / Frame));
    EXPECT_EQ(Live(), "C1") << "the shot stays for two seconds";
    StepFrames(static_cast<int>(0.2f / Frame));
    EXPECT_EQ(Live(), "C0");
    EXPECT_TRUE(player->flag) << "still frozen on the way back";
    StepFrames(static_cast<int>(1.0f / Frame));
    EXPECT_FALSE(player->flag);
    EXPECT_EQ(Live(), "C0") << "the normal view stays live";
    EXPECT_EQ(Switcher().i, 2);
    EXPECT_EQ(StoredIndex(), 2);

    RequestTour();
    StepFrames(3 * 60 / 2);
    EXPECT_EQ(Live(), "C2") << "the next tour goes on with the next shot";
}

TEST_F(CameraSwitcherTest, ARestartedGameGoesOnWithTheStoredShot) {
    engine::SettingsStore::Shared().SetInt("i1", 2);
    LoadTours(3);
    EXPECT_EQ(Switcher().i, 2);
    RequestTour();
    StepFrames(30);
    EXPECT_EQ(Live(), "C2");
}

// Stored index, camera count, whether a tour plays, and the index it leaves.
TEST_F(CameraSwitcherTest, ATourPastTheLastShotPlaysNothingAndNeverFreezesThePlayer) {
    struct Case {
        int stored;  // -1: absent
        int cameras;
        bool tours;
        int indexAfter;
    };
    const Case cases[] = {
        {-1, 2, true, 2},  // the only shot: the index ends one past it
        {2, 2, false, 2},  // used up: stays there
        {7, 3, false, 3},  // a stale index from a longer list is brought back to the end
        {0, 3, true, 3},   // entry 0 is the normal view, never a shot
        {-5, 3, true, 3}, {1, 1, false, 1},  // only the normal view: nothing to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", cameras " +
                     std::to_string(c.cameras));
        Restart();
        if (c.stored != -1) {
            engine::SettingsStore::Shared().SetInt("i1", c.stored);
        }
        LoadTours(c.cameras);
        RequestTour();
        StepFrames(30);
        EXPECT_EQ(player->flag, c.tours);
        StepPastTour();
        EXPECT_FALSE(player->flag);
        EXPECT_EQ(Live(), c.tours ? "C0" : "");
        for (int purchase = 0; purchase < 3; ++purchase) {  // more purchases than shots
            RequestTour();
            StepPastTour();
            EXPECT_FALSE(player->flag);
        }
        EXPECT_EQ(Switcher().i, c.indexAfter);
        EXPECT_EQ(StoredIndex(), c.tours ? c.indexAfter : c.stored);
    }
}

TEST_F(CameraSwitcherTest, RequestsDuringATourPlayOneTourEachInTurnUntilTheShotsRunOut) {
    LoadTours(3);
    RequestTour();
    StepFrames(30);
    ASSERT_EQ(Live(), "C1");
    RequestTour();  // two more purchases while standing on the pay point
    StepFrames(1);
    RequestTour();
    StepFrames(1);
    EXPECT_EQ(Switcher().PendingTours(), 2);
    EXPECT_EQ(Live(), "C1") << "the tour under way is not cut short";
    StepFrames(3 * 60);
    EXPECT_EQ(Live(), "C2") << "the second tour shows the next shot";
    EXPECT_TRUE(player->flag);
    StepFrames(3 * 60);
    EXPECT_FALSE(player->flag) << "the third request finds no shot left";
    EXPECT_EQ(Live(), "C0");
    EXPECT_EQ(Switcher().i, 3);
    EXPECT_EQ(Switcher().PendingTours(), 0);
}

// Each way a tour can lose its switcher, at each step of the tour: the player is free again,
// the normal view is live, and the index moves past the shot only if it was shown.
TEST_F(CameraSwitcherTest, ACameraTourInterruptedAtEachStepReleasesThePlayerAndTheView) {
    enum class Stop { Disable, Deactivate, Destroy };
    struct Step {
        int frames;  // after the request
        bool shotShown;
    };
    const Step steps[] = {{1, false}, {2, false}, {3, true}, {60, true}, {130, true}, {180, true}};
    for (Stop stop : {Stop::Disable, Stop::Deactivate, Stop::Destroy}) {
        for (const Step& step : steps) {
            SCOPED_TRACE("stop " + std::to_string(static_cast<int>(stop)) + " after " +
                         std::to_string(step.frames) + " frames");
            Restart();
            LoadTours(3);
            RequestTour();
            StepFrames(step.frames);
            ASSERT_TRUE(Switcher().IsTouring());
            ASSERT_TRUE(player->flag);
            switch (stop) {
                case Stop::Disable:
                    Switcher().SetEnabled(false);
                    break;
                case Stop::Deactivate:
                    Object("Switcher").SetActive(false);
                    break;
                case Stop::Destroy:
                    engine::Destroy(Object("Switcher"));
                    break;
            }
            StepFrames(2);
            EXPECT_FALSE(player->flag);
            EXPECT_EQ(Live(), "C0");
            StepPastTour();
            EXPECT_EQ(Live(), "C0") << "nothing cuts away later";
            EXPECT_EQ(StoredIndex(), step.shotShown ? 2 : -1);
        }
    }
}

TEST_F(CameraSwitcherTest, ASecondSwitcherRemovesItselfAndTheFirstKeepsTouring) {
    LoadTours(2, R"({"name": "Other", "components": [
        {"type": "CameraSwitcher", "virtualCameras": ["C0"]}]})");
    EXPECT_EQ(&Switcher().Owner(), &Object("Switcher"));
    EXPECT_EQ(engine::FindObjectsOfType<CameraSwitcher>().size(), 1u);
    RequestTour();
    StepFrames(30);
    EXPECT_EQ(Live(), "C1");
}

class FirstPointCamTest : public CameraSwitcherTest {
protected:
    // The zone at the origin over cameras Z0..Z2; `settings` fields for fristpointCam.
    void LoadZone(const std::string& settings, int zoneCameras = 3) {
        std::string list;
        std::string objects;
        for (int index = 0; index < zoneCameras; ++index) {
            const std::string name = "Z" + std::to_string(index);
            list += (index > 0 ? ", \"" : "\"") + name + "\"";
            objects +=
                R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(index * 3) +
                R"(, 30, -10], "components": [{"type": "VirtualCamera", "blendSeconds": 0}]})";
        }
        LoadTours(2, R"({"name": "Zone", "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
            {"type": "fristpointCam", "virtualCameras": [)" +
                         list + "], " + settings + R"(}]},
            {"name": "Crate", "position": [-40, 0, -40], "components": [
                {"type": "BoxCollider", "size": [1, 1, 1]}]})" +
                         objects);
    }
    fristpointCam& Zone() { return *fristpointCam::instance(); }
    void Place(const std::string& path, engine::Vector3 where) {
        Object(path).GetTransform().SetPosition(where);
        StepFrames(1);
    }
    static constexpr engine::Vector3 Inside{0.0f, 0.0f, 0.0f};
    static constexpr engine::Vector3 Away{40.0f, 0.0f, 40.0f};
};

TEST_F(FirstPointCamTest, FirstEntryStepsThroughThreeCamerasAndTheLastStaysLive) {
    LoadZone(R"("i": 0, "firstTrigger": true)");
    Place("Player", Inside);
    EXPECT_TRUE(player->flag);
    StepFrames(1);
    EXPECT_EQ(Live(), "Z0") << "the first camera for a glimpse";
    StepFrames(2);
    EXPECT_EQ(Live(), "Z1");
    StepFrames(static_cast<int>(2.9f / Frame));
    EXPECT_EQ(Live(), "Z1");
    StepFrames(static_cast<int>(0.2f / Frame));
    EXPECT_EQ(Live(), "Z2");
    StepFrames(60);
    EXPECT_FALSE(player->flag);
    EXPECT_EQ(Live(), "Z2");
    EXPECT_EQ(Zone().i, 3);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt("flag1", 0), 1);
}

TEST_F(FirstPointCamTest, ANonPlayerFirstClaimsTheStoredFlagButThePlayerStillGetsTheTour) {
    LoadZone(R"("i": 0)");
    Place("Crate", Inside);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt("flag1", 0), 1);
    EXPECT_FALSE(player->flag);
    Place("Crate", Away);
    Place("Player", Inside);
    EXPECT_TRUE(player->flag) << "the field keeps the value read at start";
    StepFrames(5 * 60);
    EXPECT_FALSE(player->flag);

    runtime->LoadSceneNow(0);
    StepFrames(1);
    player = PlayerController::instance();
    Place("Player", Inside);
    EXPECT_FALSE(player->flag) << "from the next scene start on the zone is spent";
}

// With firstTrigger off every entry of the scene tours again from where the last one ended:
// once the cameras are used up an entry plays nothing, and never freezes the player.
TEST_F(FirstPointCamTest, EveryEntryPastTheLastCameraPlaysNothingAndLeavesThePlayerFree) {
    struct Case {
        int zoneCameras;
        int start;
    };
    for (Case c : {Case{3, 0}, Case{4, 0}, Case{3, 2}, Case{5, 1}}) {
        SCOPED_TRACE(std::to_string(c.zoneCameras) + " cameras from " + std::to_string(c.start));
        Restart();
        LoadZone(R"("i": )" + std::to_string(c.start) + R"(, "firstTrigger": false)",
                 c.zoneCameras);
        for (int entry = 0; entry < 4; ++entry) {
            Place("Player", Inside);
            StepFrames(5 * 60);
            EXPECT_FALSE(player->flag) << "entry " << entry;
            EXPECT_LE(Zone().i, c.zoneCameras);
            EXPECT_NE(Live(), "") << "some camera of the zone is the view";
            Place("Player", Away);
        }
        EXPECT_EQ(Zone().i, c.zoneCameras);
    }
}

TEST_F(FirstPointCamTest, AZoneGoneMidTourReleasesThePlayerOnItsLastCamera) {
    for (int frames : {1, 2, 3, 90, 200, 235}) {
        SCOPED_TRACE(std::to_string(frames) + " frames into the tour");
        Restart();
        LoadZone(R"("i": 0, "firstTrigger": true)");
        Place("Player", Inside);
        StepFrames(frames);
        ASSERT_TRUE(Zone().IsTouring());
        engine::Destroy(Object("Zone"));
        StepFrames(2);
        EXPECT_FALSE(player->flag);
        EXPECT_EQ(Live(), "Z2");
    }
}

TEST_F(FirstPointCamTest, APurchaseTourWaitsForTheFirstVisitTourToEnd) {
    LoadZone(R"("i": 0, "firstTrigger": true)");
    Place("Player", Inside);
    RequestTour();
    StepFrames(60);
    EXPECT_EQ(Live(), "Z1") << "the first-visit tour keeps the view";
    StepFrames(4 * 60);
    EXPECT_EQ(Live(), "C1") << "then the purchase tour plays";
    EXPECT_TRUE(player->flag);
    StepPastTour();
    EXPECT_FALSE(player->flag);
}

}  // namespace
