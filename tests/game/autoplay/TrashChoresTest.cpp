// The bot clears trash in a small room with two trash piles and a bin: it fills up from the
// piles, carries the trash to the bin and throws all of it in, by joystick alone; with no bin
// it leaves the trash where it is rather than carry what it cannot get rid of.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

namespace {

// A list of objects without its enclosing brackets, so that LoadRoom can add the bin or leave it
// out. The pool holds 10 pieces of trash, enough for the 7 that are laid out.
constexpr const char* Room = R"(
    {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
    {"name": "Pool", "components": [{"type": "PoolManager",
        "pools": [{"itemTemplate": "Trash", "size": 10}]}]},
    {"name": "Floor", "components": [
        {"type": "BoxCollider", "center": [0, -0.1, 0], "size": [24, 0.2, 24]},
        {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [24, 0.2, 24]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Joystick", "components": [
            {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
            {"type": "FloatingJoystick"}]}]},
    {"name": "Player", "tag": "Player", "position": [0, 0, 0], "components": [
        {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
     "children": [{"name": "Stack", "position": [0, 1, 0.5],
                   "components": [{"type": "WobblingStack"}]}]},
    {"name": "TableA", "position": [6, 0, 4], "components": [
        {"type": "BoxCollider", "size": [1.4, 2, 1.4], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Trash"}]},
    {"name": "TableB", "position": [-5, 0, 6], "components": [
        {"type": "BoxCollider", "size": [1.4, 2, 1.4], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Trash"}]})";
// Starts with a comma because it follows the room's last object. The bin is solid and blocks paths
// for 0.35 from its centre, while its trigger zone reaches 1, so the player can stand in the zone
// without having to enter the bin.
constexpr const char* Bin = R"(,
    {"name": "Bin", "position": [-6, 0, -6], "components": [
        {"type": "BoxCollider", "size": [0.7, 0.9, 0.7], "center": [0, 0.45, 0]},
        {"type": "NavObstacle", "size": [0.7, 0.9, 0.7], "center": [0, 0.45, 0]},
        {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": true},
        {"type": "TrashBin", "throwInterval": 0.1}]})";

class TrashChoresTest : public testing_support::EngineFixture {
protected:
    // Called by each test rather than from SetUp, because the bin has to be in the scene file
    // before it loads.
    void LoadRoom(bool withBin) {
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        UseContent({"Restaurant01"});
        WriteContent("templates/Trash.json", R"({})");
        WriteContent("scenes/Restaurant01.json",
                     std::string(R"({"objects": [)") + Room + (withBin ? Bin : "") + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        // Set here so that the load size does not hang on the game's own tuning: with 5, the seven
        // items need two trips.
        player->Capacity = 5;
        // Seven items, more than one load: four at one table, three at the other.
        Litter("TableA", 4);
        Litter("TableB", 3);
    }
    // The path has to name an object with a pile on it; the result belongs to the scene.
    game::ObjectPile& Pile(const std::string& path) {
        return *runtime->ActiveScene().FindByPath(path)->GetComponent<game::ObjectPile>();
    }
    // Takes the items from the pool, as the game's own piles would hold them, and puts them
    // straight on the pile without the player's part.
    void Litter(const std::string& table, int count) {
        for (int item = 0; item < count; ++item) {
            Pile(table).AddObject(*game::PoolManager::Instance()->SpawnObject("Trash"));
        }
    }
    void Play(double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            bot.Step();
            StepFrames(1);
            // Read after every frame, since the stack is empty again at the end and the largest
            // load would be lost.
            mostCarried = std::max(mostCarried, player->Stack()->Height());
        }
    }
    game::PlayerController* player = nullptr;
    game::AutoplayBot bot;
    int mostCarried = 0;
};

TEST_F(TrashChoresTest, FillsUpFromThePilesAndThrowsEveryItemInTheBin) {
    LoadRoom(true);
    // A minute leaves room for both trips: five items, then the last two.
    Play(60.0);
    EXPECT_EQ(Pile("TableA").Count(), 0);
    EXPECT_EQ(Pile("TableB").Count(), 0);
    EXPECT_EQ(player->Stack()->Height(), 0) << "all of it thrown in";
    // Neither table holds five, so reaching 5 means that the bot went on from one pile to the
    // other before it turned to the bin.
    EXPECT_EQ(mostCarried, 5) << "a full load before the first walk to the bin";
    EXPECT_EQ(bot.Stuck(), 0);
    // With the piles and the stack empty, the bot has to come to rest rather than keep walking to
    // the bin.
    EXPECT_EQ(bot.Activity(), "idle");
}

TEST_F(TrashChoresTest, WithoutABinTheTrashIsLeftOnThePiles) {
    LoadRoom(false);
    Play(10.0);
    // The sum would also drop if the bot picked something up and still held it, so this and the
    // empty stack below show that it took nothing.
    EXPECT_EQ(Pile("TableA").Count() + Pile("TableB").Count(), 7);
    EXPECT_EQ(player->Stack()->Height(), 0);
}

}  // namespace
