// The bot at the drive-thru, in a small yard with the window, its package stack, its money
// pile and a lane of cars off to the side: it stands on the window's spot while a car orders
// and the stack holds packages, gives way to money worth more, and leaves the window alone
// once a hired figure works it.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/CollectMoneyChore.h"
#include "game/autoplay/ServeDriveThruChore.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/PoolManager.h"
#include "game/people/CarController.h"
#include "game/player/PlayerController.h"
#include "game/stations/DriveThruCounter.h"
#include "tests/support/EngineFixture.h"

namespace {

// Builds one queue point for every car the counter can hold, taking the number from MaxCars so
// that the yard follows a change of the constant. The points run along z at -2, -4, -6 and so on,
// with Q0 at the head, and a comma is put before each point but the first.
std::string Lane() {
    std::string points;
    for (int i = 0; i < game::DriveThruCounter::MaxCars; ++i) {
        points += std::string(i ? "," : "") + R"({"name": "Q)" + std::to_string(i) +
                  R"(", "position": [0, 0, )" + std::to_string(-2 * (i + 1)) + "]}";
    }
    return points;
}

// Builds the yard from content written by the test, so distances, prices of time and stock do not
// depend on a shipped restaurant. Tests call LoadYard first; the accessors below look their
// objects up in the loaded scene.
class DriveThruChoresTest : public testing_support::EngineFixture {
protected:
    // The window bought `level` times; the car orders `orderSize` packages (maxOrder one more).
    void LoadYard(int level, int orderSize = 1) {
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        UseContent({"Restaurant01"});
        WriteContent("templates/Package.json", R"({})");
        WriteContent("templates/Money.json", R"({})");
        WriteContent("templates/Car.json",
                     R"({"components": [{"type": "CarController", "movingSpeed": 20,
                         "maxOrder": )" +
                         std::to_string(orderSize + 1) + "}]}");
        WriteContent("models/Small.json",
                     R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#ffffff"}]})");
        // The floor reaches from -12 to 12 on both axes, while the lane lies at x = 40, so cars
        // stay clear of the player. The spot at (4, 6), the stack at (-4, 6) and the money at (-4,
        // -6) are at least 8 apart, and the player starts on none of them: standing on the spot
        // takes a deliberate walk.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "unlockables": ["DriveThru"]}]},
            {"name": "Pool", "components": [{"type": "PoolManager", "pools": [
                {"itemTemplate": "Package", "size": 20}, {"itemTemplate": "Money", "size": 80}]}]},
            {"name": "Floor", "components": [
                {"type": "BoxCollider", "center": [0, -0.1, 0], "size": [24, 0.2, 24]},
                {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [24, 0.2, 24]}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Joystick", "components": [
                    {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
                    {"type": "FloatingJoystick"}]}]},
            {"name": "Player", "tag": "Player", "position": [-6, 0, 0], "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}]}]},
            {"name": "DriveThru", "components": [{"type": "DriveThruCounter",
                "workingSpot": "DriveThru/Spot", "worker": "DriveThru/Worker",
                "spawnPoint": "DriveThru/Spawn", "despawnPoint": "DriveThru/Exit",
                "queuePoints": "DriveThru/Lane", "carTemplates": ["Car"],
                "packageStack": "DriveThru/Stack", "moneyPile": "DriveThru/Money"}],
             "children": [
                {"name": "Stack", "position": [-4, 1, 6], "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                    {"type": "ObjectStack", "stackType": "Package"}]},
                {"name": "Spot", "position": [4, 0, 6], "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
                    {"type": "WorkingSpot", "indicatorImage": "DriveThru/Spot/Marker"}],
                 "children": [{"name": "Marker",
                               "components": [{"type": "MeshRenderer", "model": "Small"}]}]},
                {"name": "Money", "position": [-4, 0, -6], "components": [
                    {"type": "BoxCollider", "size": [1.4, 2, 1.4], "center": [0, 1, 0],
                     "isTrigger": true},
                    {"type": "MoneyPile"}]},
                {"name": "Worker", "active": false},
                {"name": "Lane", "position": [40, 0, 0], "components": [{"type": "Waypoints"}],
                 "children": [)" + Lane() + R"(]},
                {"name": "Spawn", "position": [40, 0, -24]},
                {"name": "Exit", "position": [52, 0, 0]}]}]})");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        // Each Unlock call raises the window by one level. At level 1 the player has to serve; the
        // second call brings in the hired figure.
        for (int bought = 0; bought < level; ++bought) {
            Window().Unlock(false);
        }
    }
    game::DriveThruCounter& Window() {
        return *Object("DriveThru").GetComponent<game::DriveThruCounter>();
    }
    game::ObjectStack& Stack() {
        return *Object("DriveThru/Stack").GetComponent<game::ObjectStack>();
    }
    game::MoneyPile& Money() { return *Object("DriveThru/Money").GetComponent<game::MoneyPile>(); }
    // Puts packages on the stack directly, without anyone carrying them. The pool is set up with
    // 20 of them, which is also the largest number a test here asks for.
    void StockPackages(int count) {
        for (int i = 0; i < count; ++i) {
            Stack().AddToStack(*game::PoolManager::Instance()->SpawnObject("Package"));
        }
    }
    // A queued car is not enough: it may still be driving up, with no order yet. An empty queue
    // gives a null head and counts as no order.
    bool HeadCarOrdered() {
        const game::CarController* head = Window().QueuedCar(0);
        return head != nullptr && head->HasOrder();
    }
    // The bot acts before the engine frame, so its input is in place when that frame runs.
    void PlayFrame() {
        bot.Step();
        StepFrames(1);
    }
    // Plays until `done` holds, at most `seconds`; false if it never did.
    template <class Condition>
    bool PlayUntil(Condition done, double seconds) {
        // The condition is tested before each frame and once more after the last, so one that
        // comes true in the final frame still counts. Unlike StepUntil, which takes a number of
        // frames, this takes seconds and lets the bot play: 20.0 means 1200 frames.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) {
                return true;
            }
            PlayFrame();
        }
        return done();
    }

    game::PlayerController* player = nullptr;
    game::AutoplayBot bot;
};

TEST_F(DriveThruChoresTest, ItServesTheCarsFromTheWindowsSpotWhileTheStackHasPackages) {
    LoadYard(1);
    StockPackages(3);
    // Waits without the bot, so a car with an order is already at the window when play begins.
    ASSERT_TRUE(StepUntil([&] { return HeadCarOrdered(); }, 60 * 10));
    // Orders are for one package, so emptying the stack of 3 means that three cars were served.
    EXPECT_TRUE(PlayUntil([&] { return Stack().Count() == 0; }, 60.0))
        << "cars served: " << 3 - Stack().Count() << " of 3";
    // Adds up the pile, its hidden part and the balance, because the bot may already have
    // collected some of the payments by now.
    EXPECT_GT(
        Money().Count() + Money().HiddenMoney() + game::RestaurantManager::Instance()->GetMoney(),
        1000)
        << "the cars paid on top of the starting balance";
    // Nothing left to hand over: it walks off the spot to collect what the cars paid.
    EXPECT_TRUE(PlayUntil([&] { return !Window().workingSpot->HasWorker(); }, 5.0));
    // Giving up the spot must be a choice of the bot and not the outcome of a stuck walk.
    EXPECT_EQ(bot.Stuck(), 0);
}

// Changes one condition at a time and keeps the others met, so each refusal has a single cause:
// first the car has not ordered, then the stack is empty, then the window is at level 2. The bot
// does not play here, so nobody serves the car and its order stays open throughout.
TEST_F(DriveThruChoresTest, TheWindowCanServeOnlyAtLevelOneWithACarOrderingAndPackages) {
    LoadYard(1);
    ASSERT_TRUE(StepUntil([&] { return Window().QueueLength() > 0; }, 60 * 10));
    StockPackages(2);
    EXPECT_FALSE(game::ServeDriveThruChore::CanServe(Window())) << "the car is still driving up";
    ASSERT_TRUE(StepUntil([&] { return HeadCarOrdered(); }, 60 * 10));
    EXPECT_TRUE(game::ServeDriveThruChore::CanServe(Window()));
    while (Stack().Count() > 0) {
        // The packages go back to the pool, from which the next StockPackages call draws.
        game::PoolManager::Instance()->ReturnObject(*Stack().RemoveFromStack());
    }
    EXPECT_FALSE(game::ServeDriveThruChore::CanServe(Window())) << "no packages";
    // Restocked before the second purchase, so the refusal that follows cannot be put down to an
    // empty stack.
    StockPackages(2);
    Window().Unlock(false);
    EXPECT_FALSE(game::ServeDriveThruChore::CanServe(Window())) << "a hired figure works it";
}

TEST_F(DriveThruChoresTest, AtTheWindowItGivesWayToMoneyWorthMoreWhileItCouldStillServe) {
    // Larger orders and a stack of 20 keep the window busy, so there is still work left when the
    // money appears.
    LoadYard(1, 4);
    StockPackages(20);
    // Waits for both the chosen activity and a worker on the spot, because the bot already reports
    // the activity while it is walking there.
    ASSERT_TRUE(PlayUntil(
        [&] {
            return bot.Activity() == "serve the drive-thru" && Window().workingSpot->HasWorker();
        },
        30.0));
    for (int note = 0; note < game::CollectMoneyChore::PlentyOfMoney; ++note) {
        Money().AddMoney();
    }
    bool couldServe = true;
    // The state is sampled just before each frame, so when the loop ends couldServe describes the
    // moment at which the bot changed its mind. True means that it left with work still to do; a
    // false would mean that it merely ran out of it. The bot has 60 frames, one second, to decide.
    for (int frame = 0; frame < 60 && bot.Activity() == "serve the drive-thru"; ++frame) {
        couldServe = game::ServeDriveThruChore::CanServe(Window()) || Window().IsFinishingService();
        PlayFrame();
    }
    EXPECT_EQ(bot.Activity(), "collect money");
    EXPECT_TRUE(couldServe) << "it left only once nothing could be served";
}

TEST_F(DriveThruChoresTest, ItNeverStandsAtAWindowAHiredFigureWorks) {
    LoadYard(2);
    StockPackages(5);
    bool stood = false;
    // The condition returns false on purpose, so the whole 20 seconds are played, and stood
    // remembers whether the bot took up the serving chore in any frame.
    PlayUntil(
        [&] {
            stood = stood || bot.Activity() == "serve the drive-thru";
            return false;
        },
        20.0);
    EXPECT_FALSE(stood);
    // Shows that cars came and orders were filled during that time. Without it, a yard in which
    // nothing happened would pass as well.
    EXPECT_LT(Stack().Count(), 5) << "the figure served on its own";
}

}  // namespace
