// The bot and the packing table, in a small room with a food pile, a counter's food stack, a
// packing table and a package stack standing in for the drive-thru: food goes to the table
// only once the counter is stocked, and the packages it makes reach the package stack; with
// no package stack the bot leaves them on the pile.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/FeedPackingTableChore.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/player/PlayerController.h"
#include "game/stations/PackingTable.h"
#include "tests/support/EngineFixture.h"

namespace {

// Builds a square room from JSON, lets the bot play in it, then counts what lies on the stacks and
// piles. Each test starts with LoadRoom, because the lookups and the spawning go through the
// loaded scene and its pool. Play, or a loop of the test's own, then alternates one bot step with
// one engine frame, so the bot's touch on the joystick can move the player. This constant is a
// bare run of array elements: LoadRoom adds the brackets around it, and the window's text starts
// with a comma so that it can be appended.
constexpr const char* Room = R"(
    {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
    {"name": "Pool", "components": [{"type": "PoolManager", "pools": [
        {"itemTemplate": "Food", "size": 20}, {"itemTemplate": "Package", "size": 20}]}]},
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
    {"name": "Kitchen", "position": [-6, 0, 5], "components": [
        {"type": "BoxCollider", "size": [1.4, 2, 1.4], "center": [0, 1, 0], "isTrigger": true},
        {"type": "ObjectPile", "stackType": "Food"}]},
    {"name": "Counter", "position": [-6, 1, -5], "components": [
        {"type": "BoxCollider", "size": [1.4, 2, 1.4], "isTrigger": true},
        {"type": "ObjectStack", "stackType": "Food", "MaxStack": 10}]},
    {"name": "Packing", "position": [6, 0, 5], "components": [
        {"type": "PackingTable", "workingSpot": "Packing/Spot", "worker": "Packing/Worker",
         "packageBox": "Packing/Box", "foodStack": "Packing/Food",
         "packagePile": "Packing/Pile"}], "children": [
        {"name": "Box", "position": [0, 1, 0], "children": [{"name": "Slot0", "active": false}]},
        {"name": "Food", "position": [-2, 1, 0], "components": [
            {"type": "BoxCollider", "size": [1.4, 2, 1.4], "isTrigger": true},
            {"type": "ObjectStack", "stackType": "Food"}]},
        {"name": "Pile", "position": [2, 0, 0], "components": [
            {"type": "BoxCollider", "size": [1.4, 2, 1.4], "center": [0, 1, 0], "isTrigger": true},
            {"type": "ObjectPile", "stackType": "Package"}]},
        {"name": "Spot", "position": [0, 0, -2], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "WorkingSpot", "indicatorImage": "Packing/Spot/Marker"}],
         "children": [{"name": "Marker",
                       "components": [{"type": "MeshRenderer", "model": "Small"}]}]},
        {"name": "Worker", "active": false}]})";
// The drive-thru's package stack.
constexpr const char* Window = R"(,
    {"name": "Window", "position": [6, 1, -5], "components": [
        {"type": "BoxCollider", "size": [1.4, 2, 1.4], "isTrigger": true},
        {"type": "ObjectStack", "stackType": "Package", "MaxStack": 10}]})";

// Scene objects are looked up by path at each call, so a test can name any station without the
// fixture keeping a pointer to it. Only the player is kept, and it is null until LoadRoom has set
// it.
class PackingChoresTest : public testing_support::EngineFixture {
protected:
    // `counterFood` items on the counter's stack of 10, five on the kitchen's pile, and the
    // packing table bought `level` times: from twice on its worker packs without the player.
    void LoadRoom(bool withWindow, int counterFood, int level = 2) {
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        // The list has one scene, so Restaurant01 is index 0, the one LoadSceneNow loads below.
        UseContent({"Restaurant01"});
        // The pool in the room names these two templates. They can be empty objects because the
        // tests only count items.
        WriteContent("templates/Food.json", R"({})");
        WriteContent("templates/Package.json", R"({})");
        // The marker on the packing table's working spot names this model.
        WriteContent("models/Small.json",
                     R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#ffffff"}]})");
        WriteContent("scenes/Restaurant01.json",
                     std::string(R"({"objects": [)") + Room + (withWindow ? Window : "") + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        // The same number as the kitchen's pile holds, so one trip can carry all of it.
        player->Capacity = 5;
        for (int bought = 0; bought < level; ++bought) {
            Table().Unlock(false);
        }
        // Spawned food stays within the pool's 20: the most in one test is 16, with five in the
        // kitchen, one carried and ten on the counter.
        for (int item = 0; item < counterFood; ++item) {
            Stack("Counter").AddToStack(*Spawn("Food"));
        }
        for (int item = 0; item < 5; ++item) {
            Pile("Kitchen").AddObject(*Spawn("Food"));
        }
    }
    engine::SceneObject* Spawn(const std::string& key) {
        return game::PoolManager::Instance()->SpawnObject(key);
    }
    template <class T>
    T& Get(const std::string& path) {
        // Nothing is checked for null here, so the path must exist in the loaded room and carry a
        // T. "Window", for one, is there only when LoadRoom was asked for it.
        return *runtime->ActiveScene().FindByPath(path)->GetComponent<T>();
    }
    game::PackingTable& Table() { return Get<game::PackingTable>("Packing"); }
    game::ObjectPile& Pile(const std::string& path) { return Get<game::ObjectPile>(path); }
    game::ObjectStack& Stack(const std::string& path) { return Get<game::ObjectStack>(path); }
    void Play(double seconds) {
        // Game time is counted in frames of a sixtieth of a second: 90 seconds are 5400 steps. The
        // bot goes first, so each frame runs with the touch it has just decided on.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            bot.Step();
            StepFrames(1);
        }
    }

    game::PlayerController* player = nullptr;
    game::AutoplayBot bot;
};

// Asks the chore directly for its worth instead of letting the bot walk, so the exact threshold
// shows: half of the counter's ten.
TEST_F(PackingChoresTest, FoodGoesToThePackingTableOnlyOnceTheCounterIsWellStocked) {
    LoadRoom(true, 0);
    game::FeedPackingTableChore feed;
    game::BotFinger finger;
    game::ChoreContext context{*player, *game::RestaurantManager::Instance(), finger, 0.0};
    // The chore is judged with food already in the player's hands, so the counter's stock is the
    // only thing that changes between the cases.
    player->Stack()->AddToStack(*Spawn("Food"), game::StackType::Food);
    StepFrames(30);  // landed
    struct Case {
        int counterFood;
        bool feeds;
    };
    // Four of ten is still too few and five is enough. The cases must stay in rising order,
    // because food is only ever added to the counter.
    const Case cases[] = {{0, false}, {4, false}, {5, true}, {10, true}};
    int stocked = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.counterFood);
        // Tops the counter up to the case's number: none, then four, one and five more.
        for (; stocked < test.counterFood; ++stocked) {
            Stack("Counter").AddToStack(*Spawn("Food"));
        }
        EXPECT_EQ(feed.Worth(context) > 0.0f, test.feeds);
    }
    // The counter is full by now, so only the inactive table can bring the worth down to zero.
    Table().Owner().SetActive(false);  // as before it is bought
    EXPECT_EQ(feed.Worth(context), 0.0f);
}

// Six on the counter is above the threshold of five, so all five from the kitchen go to the table.
// Each food makes one package, and the window's stack of ten has room for them. Empty hands and an
// empty pile at the end show that nothing was left halfway.
TEST_F(PackingChoresTest, FoodIsPackedAndEveryPackageReachesThePackageStack) {
    LoadRoom(true, 6);
    Play(90.0);
    EXPECT_EQ(Stack("Window").Count(), 5);
    EXPECT_EQ(Stack("Counter").Count(), 6) << "the counter was stocked: it got none";
    EXPECT_EQ(Pile("Packing/Pile").Count(), 0);
    EXPECT_EQ(player->Stack()->Height(), 0);
    EXPECT_EQ(bot.Stuck(), 0);
}

// Bought once, the table has no worker of its own, so the food is packed only while the player
// stands on the working spot.
TEST_F(PackingChoresTest, AtLevelOneItStandsAtTheTableToPackAndThePackagesReachTheStack) {
    LoadRoom(true, 6, 1);
    bool packed = false;
    // Written out instead of calling Play, because the packing has to be seen while it happens; at
    // the end the bot is doing something else.
    for (int frame = 0; frame < 90 * 60; ++frame) {
        bot.Step();
        StepFrames(1);
        // Both must hold in the same frame: the bot says it is packing and the spot really has
        // somebody on it. Once seen, it stays true.
        packed = packed || (bot.Activity() == "pack at the packing table" &&
                            Table().workingSpot->HasWorker());
    }
    EXPECT_TRUE(packed);
    EXPECT_EQ(Stack("Window").Count(), 5);
    EXPECT_EQ(Stack("Packing/Food").Count(), 0);
    EXPECT_EQ(bot.Stuck(), 0);
}

// Three packages lie there from the start, so the bot has something to be tempted by before the
// first food is packed.
TEST_F(PackingChoresTest, WithoutAPackageStackThePackagesAreLeftOnThePile) {
    LoadRoom(false, 6);
    for (int item = 0; item < 3; ++item) {
        Pile("Packing/Pile").AddObject(*Spawn("Package"));
    }
    Play(30.0);
    EXPECT_EQ(Pile("Packing/Pile").Count(), 8) << "its own three and the five it packed";
    EXPECT_EQ(player->Stack()->Height(), 0);
}

// Asks the joysticks in the scene, not the bot, so a touch that the bot forgot to lift would still
// show.
bool JoystickHeld() {
    for (const engine::FloatingJoystick* joystick :
         engine::FindObjectsOfType<engine::FloatingJoystick>(false)) {
        if (joystick->IsHeld()) {
            return true;
        }
    }
    return false;
}

// A finger left down would keep the player walking with nobody steering, so both ways of ending
// are tried: Stop, and the destructor.
TEST_F(PackingChoresTest, StoppingOrEndingTheBotLiftsItsFingerOffTheJoystick) {
    LoadRoom(true, 0);
    const auto walkUntilHeld = [&](game::AutoplayBot& walker) {
        // Gives up after a second, and stops at the first frame with the joystick held, so the
        // caller ends the bot in the middle of a push.
        for (int frame = 0; frame < 60 && !JoystickHeld(); ++frame) {
            walker.Step();
            StepFrames(1);
        }
        return JoystickHeld();
    };
    ASSERT_TRUE(walkUntilHeld(bot)) << "the kitchen's food is a walk away";
    bot.Stop();
    EXPECT_FALSE(JoystickHeld());
    EXPECT_EQ(bot.Activity(), "idle");
    ASSERT_TRUE(walkUntilHeld(bot)) << "the next step takes it up again";
    // Frees the joystick first, so that the hold seen next can only be the other bot's.
    bot.Stop();
    {
        // Never stopped by hand: leaving the block destroys it, and that alone must lift the
        // finger.
        game::AutoplayBot other;
        ASSERT_TRUE(walkUntilHeld(other));
    }
    EXPECT_FALSE(JoystickHeld());
}

}  // namespace
