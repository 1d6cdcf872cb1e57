// The trash bin: the player's items thrown in one per interval whatever their kind, with the
// Trash and Bin sounds, the cooldown that waits while the player is away, employees' silent
// throws, and a scene without its pool or its bin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "game/carrying/TrashBin.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Runs a trash bin in a scene that LoadBin builds from fixed objects plus the fragments a test
// passes, so a test can leave out the pool or add a second bin. Items come out of a PoolManager
// pool, land on a carrier's stack, are thrown by the bin and go back to their pool, hidden, when
// the flight ends. The player's throws happen by standing at the bin while frames run; the
// employee's are made by calling ThrowToBin. LoadBin must come before the helpers, and each load
// makes a new scene, so pointers from the last one have to be fetched again.
constexpr const char* Pool = R"({"name": "Pool", "components": [{"type": "PoolManager",
    "pools": [{"itemTemplate": "Food", "size": 8}, {"itemTemplate": "Trash", "size": 4}]}]})";
// Turned and scaled, so the landing point shows the bin's whole transform applied.
constexpr const char* Bin = R"({"name": "Bin", "position": [5, 0, 0], "rotation": [0, 90, 0],
    "scale": [2, 2, 2], "components": [
        {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
        {"type": "TrashBin", "throwInterval": 0.25}]})";

// Times are counted in whole frames of 1/64 s, so the tests can name the exact frame of a throw.
class TrashBinTest : public testing_support::EngineFixture {
protected:
    // Also where the scene first puts the player. The scaled bin box covers x from 3.5 to 6.5, so
    // this is well outside it.
    static constexpr Vector3 Away{40.0f, 0.0f, 40.0f};
    static constexpr float Frame = 1.0f / 64.0f;  // exact in binary: 0.25 s is 16 frames

    // Writes the templates and the scene, then loads it. An ASSERT that fails here leaves this
    // helper but not the test that called it.
    void LoadBin(const std::vector<std::string>& extras = {Pool, Bin}) {
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Restaurant01"});
        WriteContent("templates/Food.json", R"({})");
        WriteContent("templates/Trash.json", R"({})");
        std::string objects = R"(
            {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
            {"name": "Audio", "components": [{"type": "AudioManager", "SFXPlayer": "Audio/Sfx",
                "SFXList": [{"id": "Trash", "clip": "Trash"}, {"id": "Bin", "clip": "Bin"}]}],
             "children": [{"name": "Sfx", "components": [{"type": "AudioSource"}]}]},
            {"name": "Player", "tag": "Player", "position": [40, 0, 40], "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}]}]},
            {"name": "Employee", "position": [0, 0, 10],
             "components": [{"type": "WobblingStack"}]})";
        for (const std::string& extra : extras) {
            // Extras follow the fixed objects in the order given, which decides which of two bins
            // the manager finds first.
            objects += ",\n" + extra;
        }
        WriteContent("scenes/Restaurant01.json", R"({"objects": [)" + objects + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        // Sounds are counted from here, so a test that loads twice starts each pass at zero.
        runtime->GetService<engine::AudioSystem>().ClearEvents();
        player = PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // the tests place the player
        player->Capacity = 20;
        StepFrames(1, Frame);
    }
    // Needs a scene with an object named "Bin"; the path is followed without a check.
    TrashBin& TheBin() {
        return *runtime->ActiveScene().FindByPath("Bin")->GetComponent<TrashBin>();
    }
    WobblingStack& Employee() {
        return *runtime->ActiveScene().FindByPath("Employee")->GetComponent<WobblingStack>();
    }
    // `count` items of that pool onto `stack`, landed.
    std::vector<SceneObject*> Load(WobblingStack& stack, const std::string& key, StackType type,
                                   int count) {
        // The items are returned in the order they were added, so the last one is the top of the
        // stack and the first to be thrown. Keep the player away from the bin meanwhile, since 30
        // frames pass here.
        std::vector<SceneObject*> items;
        for (int index = 0; index < count; ++index) {
            // Needs a scene with the pool; the test without one creates its items directly.
            SceneObject* item = PoolManager::Instance()->SpawnObject(key);
            stack.AddToStack(*item, type);
            items.push_back(item);
        }
        StepFrames(30, Frame);
        return items;
    }
    void PlacePlayer(Vector3 where) {
        player->GetTransform().SetPosition(where);
        // The bin already acts in this frame, so a throw that is due has happened when PlacePlayer
        // returns.
        StepFrames(1, Frame);
    }
    int PlaysOf(const std::string& clip) {
        int plays = 0;
        for (const engine::AudioEvent& event :
             runtime->GetService<engine::AudioSystem>().Events()) {
            plays += event.kind == engine::AudioEventKind::Played && event.clip == clip;
        }
        return plays;
    }

    PlayerController* player = nullptr;
};

TEST_F(TrashBinTest, APlayerAtTheBinThrowsOneItemPerIntervalOfAnyKindIntoItsOwnPool) {
    struct Case {
        float interval;
        int framesPerThrow;
    };
    for (const Case c : {Case{0.25f, 16}, Case{0.0f, 1}}) {
        SCOPED_TRACE(testing::Message() << c.interval << " s");
        // A fresh scene for each interval brings back full pools and a cooldown that lets the
        // first throw come at once.
        LoadBin();
        TheBin().throwInterval = c.interval;
        WobblingStack& carried = *player->Stack();
        const std::vector<SceneObject*> food = Load(carried, "Food", StackType::Food, 5);
        PoolManager& pools = *PoolManager::Instance();
        // Five of the pool's eight are out.
        ASSERT_EQ(pools.QueuedCount("Food"), 3u);

        PlacePlayer(Vector3(5.0f, 0.0f, 0.0f));
        EXPECT_EQ(carried.Count(), 4) << "the first throw comes at once";
        EXPECT_EQ(PlaysOf("Trash"), 1);
        for (int left = 3; left >= 0; --left) {
            // One frame short of the interval must change nothing, and the next frame must throw.
            // With an interval of 0 this steps no frames, so a throw comes on each frame.
            StepFrames(c.framesPerThrow - 1, Frame);
            EXPECT_EQ(carried.Count(), left + 1) << "not before the interval";
            StepFrames(1, Frame);
            EXPECT_EQ(carried.Count(), left);
        }
        EXPECT_EQ(PlaysOf("Trash"), 5);
        EXPECT_EQ(carried.GetStackType(), StackType::None) << "nothing is carried any more";
        // Each lands 0.5 s after its throw: with 0.25 s between throws, the first three.
        EXPECT_EQ(PlaysOf("Bin"), c.interval > 0.0f ? 3 : 0);
        // With no interval the five throws fit in the first frame and the four after it, far less
        // than a flight, so no Bin sound has played yet. These 40 frames are 0.625 s, longer than
        // the 0.5 s flight, so the last item lands too.
        StepFrames(40, Frame);
        EXPECT_EQ(PlaysOf("Bin"), 5);
        EXPECT_EQ(pools.QueuedCount("Food"), 8u);
        // (0, 0.1, 0.5) in the bin's space: scaled by 2, turned 90 degrees, moved to (5, 0, 0).
        for (SceneObject* item : food) {
            EXPECT_NEAR(glm::distance(item->GetTransform().Position(), Vector3(6.0f, 0.2f, 0.0f)),
                        0.0f, 1e-4f);
            EXPECT_FALSE(item->ActiveSelf());
        }
    }
}

TEST_F(TrashBinTest, TheCooldownRunsOnlyWhileThePlayerIsThereAndRestartsOnEmptyHands) {
    LoadBin();
    WobblingStack& carried = *player->Stack();
    const Vector3 atBin(5.0f, 0.0f, 0.0f);
    // Frames at the bin until the carried stack loses an item.
    auto framesUntilThrow = [&] {
        // The position is set directly because PlacePlayer would run a frame that the count below
        // misses.
        player->GetTransform().SetPosition(atBin);
        const int before = carried.Count();
        int frames = 0;
        // The cap ends the loop with a wrong count if no throw ever comes.
        while (carried.Count() == before && frames < 100) {
            StepFrames(1, Frame);
            ++frames;
        }
        return frames;
    };
    PlacePlayer(atBin);
    EXPECT_FLOAT_EQ(TheBin().throwCooldown, 0.25f) << "empty hands restart the wait";
    PlacePlayer(Away);
    Load(carried, "Trash", StackType::Trash, 3);
    EXPECT_FLOAT_EQ(TheBin().throwCooldown, 0.25f) << "it waits while the player is away";
    EXPECT_EQ(framesUntilThrow(), 16);

    // The throw just counted set the wait to 16 frames again. Five pass here and 11 are left,
    // which the 120 frames away must not use up.
    StepFrames(5, Frame);
    PlacePlayer(Away);
    StepFrames(120, Frame);
    EXPECT_EQ(framesUntilThrow(), 11) << "the rest of the wait, not a new one";
}

TEST_F(TrashBinTest, AnEmployeesThrowIsSilentAndLandsOneUnitAboveTheBin) {
    LoadBin();
    WobblingStack& employee = Employee();
    // Both are at rest when thrown; trash[1] is on top, so it goes first.
    const std::vector<SceneObject*> trash = Load(employee, "Trash", StackType::Trash, 2);
    TheBin().ThrowToBin(employee);
    EXPECT_EQ(employee.Count(), 1);
    StepFrames(40, Frame);
    // One unit up in world space from the bin at (5, 0, 0): the bin's scale and turn do not apply,
    // unlike for the player's throw.
    EXPECT_NEAR(glm::distance(trash[1]->GetTransform().Position(), Vector3(5.0f, 1.0f, 0.0f)), 0.0f,
                1e-4f);
    EXPECT_FALSE(trash[1]->ActiveSelf());
    // Four in the pool, two taken out, one returned.
    EXPECT_EQ(PoolManager::Instance()->QueuedCount("Trash"), 3u);
    EXPECT_EQ(PlaysOf("Trash") + PlaysOf("Bin"), 0);

    // Only landed items are thrown: one still flying in stays on its way.
    employee.AddToStack(*PoolManager::Instance()->SpawnObject("Trash"), StackType::Trash);
    // The first call throws the item that had landed, and the second finds none, which leaves
    // Count at 0 and Height at 1.
    TheBin().ThrowToBin(employee);
    TheBin().ThrowToBin(employee);
    EXPECT_EQ(employee.Count(), 0);
    EXPECT_EQ(employee.Height(), 1);
}

TEST_F(TrashBinTest, ThrowsSurviveAMissingPoolAndAnItemGoneInFlight) {
    LoadBin({Bin});
    WobblingStack& employee = Employee();
    SceneObject& kept = SceneObject::Create("Trash");
    SceneObject& lost = SceneObject::Create("Trash");
    employee.AddToStack(kept, StackType::Trash);
    employee.AddToStack(lost, StackType::Trash);
    StepFrames(30, Frame);
    LogCapture log;
    TheBin().ThrowToBin(employee);  // `lost`, the top
    TheBin().ThrowToBin(employee);
    // Both throws are still in flight, as no frame has run since. The end of this one must cope
    // with an item that no longer exists.
    engine::Destroy(lost);
    StepFrames(40, Frame);
    EXPECT_FALSE(kept.ActiveSelf()) << "with no pool to take it back it is hidden";
    // One warning for `kept`; the destroyed item never reaches the step that hands it back.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "there is no PoolManager to take back"), 1);
}

TEST_F(TrashBinTest, TheManagerKnowsTheFirstBinHiddenOrNotAndForgetsOneThatIsGone) {
    LoadBin({Pool});
    EXPECT_EQ(RestaurantManager::Instance()->TrashBin(), nullptr);

    std::string hidden = Bin;
    // Adds the field in front of the position, the same bin otherwise.
    hidden.insert(hidden.find("\"position\""), "\"active\": false, ");
    std::string second = Bin;
    // Five characters are the name with its two quotes. The search stops at the object's name,
    // since "TrashBin" has no quote right before "Bin".
    second.replace(second.find("\"Bin\""), 5, "\"Bin2\"");
    LoadBin({Pool, hidden, second});
    TrashBin* found = RestaurantManager::Instance()->TrashBin();
    ASSERT_NE(found, nullptr);
    // The hidden bin comes first in the scene and wins over the active Bin2.
    EXPECT_EQ(found->Owner().Name(), "Bin");
    engine::Destroy(found->Owner());
    StepFrames(1, Frame);
    // The manager does not fall back to Bin2 once the bin it found is gone.
    EXPECT_EQ(RestaurantManager::Instance()->TrashBin(), nullptr);
}

TEST_F(TrashBinTest, ANegativeThrowIntervalIsAContentError) {
    // This scene stands without LoadBin because the load itself is expected to fail.
    UseContent({"Bins"});
    WriteContent("scenes/Bins.json", R"({"objects": [{"name": "Bin", "components": [
        {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
        {"type": "TrashBin", "throwInterval": -1}]}]})");
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    // The whole list is compared, so the load must report this error and no other, with the file,
    // object and field it comes from. An interval of 0 is still accepted, as the throwing test
    // uses it.
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{contentDir.Path() +
                                       "/scenes/Bins.json: Bin: TrashBin.throwInterval: the time "
                                       "between two throws is 0 seconds or more, got -1.000000"});
}

}  // namespace
