// The bot's journey: in a finished restaurant it opens the map through whatever button shows
// it, taps the first open restaurant not yet finished and plays on there after the fade, with
// the tally following it in; it stays where nothing is open to go to, or the restaurant is not
// finished yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunTally.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/ui/Map.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::Map;

// Every restaurant alike: one purchase for sale, the player, a map opened by a button named
// for nothing in particular, and the shipped map panel and fader.
constexpr const char* RestaurantScene = R"({"objects": [
    {"name": "Manager", "components": [{"type": "RestaurantManager", "unlockables": ["Station"],
        "screenFader": "Fader/Cover"}]},
    {"name": "Station", "position": [9, 0, 9], "components": [{"type": "Unlockable"}]},
    {"name": "Floor", "components": [
        {"type": "BoxCollider", "center": [0, -0.1, 0], "size": [24, 0.2, 24]},
        {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [24, 0.2, 24]}]},
    {"name": "Player", "tag": "Player", "components": [
        {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
     "children": [{"name": "Stack", "position": [0, 1, 0.5],
                   "components": [{"type": "WobblingStack"}]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Joystick", "components": [
            {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
            {"type": "FloatingJoystick"}]},
        {"name": "Globe", "components": [{"type": "UiRect", "anchorMin": [1, 1, 0],
            "anchorMax": [1, 1, 0], "pivot": [1, 1, 0], "size": [150, 150, 0]},
            {"type": "UiImage"}, {"type": "UiButton"},
            {"type": "PanelButton", "panel": "Canvas/World"}]},
        {"template": "MapPanel", "name": "World", "active": false}]},
    {"name": "Fader", "template": "ScreenFader"}
]})";

class TravelChoreTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        for (const char* name : {"MapPanel", "ScreenFader"}) {
            const std::string path = std::string("templates/") + name + ".json";
            WriteContent(path, testing_support::ReadTextFile(std::string(STACKSERVE_CONTENT_DIR) +
                                                             "/" + path));
        }
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        for (int number = 1; number <= 3; ++number) {
            WriteContent("scenes/" + Map::RestaurantName(number) + ".json", RestaurantScene);
        }
    }
    // How far a record says its restaurant got. Each scene here lists one purchase.
    enum class Record { Playing, Finished, FinishedBeforeAnUpdate };
    // Saves a record per restaurant, 1, 2 ... as listed.
    static void SaveRecords(const std::vector<Record>& records) {
        for (size_t index = 0; index < records.size(); ++index) {
            game::RestaurantData record(Map::RestaurantName(static_cast<int>(index) + 1), 1000);
            record.IsUnlocked = records[index] != Record::Playing;
            // A finished record whose scene has listed a new purchase since.
            record.UnlockCount = records[index] == Record::Finished ? 1 : 0;
            ASSERT_TRUE(game::SaveSystem::SaveData(record, record.RestaurantID));
        }
    }
    // The app's order: the bot's finger before each frame, the tally after.
    void Play(double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            bot.Step();
            StepFrames(1);
            tally.Observe(engine::Time::Now());
        }
    }
    int Running() const { return runtime->ActiveScene().BuildIndex(); }

    game::AutoplayBot bot;
    game::RunTally tally;
};

TEST_F(TravelChoreTest, InAFinishedRestaurantItTravelsToTheFirstOpenOneNotFinishedAndPlaysOn) {
    UseContent({"Loading", "Restaurant01", "Restaurant02", "Restaurant03"});
    // The second is finished already: the map opens the third, which is the one to go to.
    ASSERT_NO_FATAL_FAILURE(SaveRecords({Record::Finished, Record::Finished}));
    ASSERT_TRUE(runtime->LoadSceneNow(1));
    StepFrames(1);
    const game::RestaurantManager* left = game::RestaurantManager::Instance();
    bool mapShown = false;
    for (int frame = 0; frame < 10 * 60 && Running() == 1; ++frame) {
        Play(1.0 / 60.0);
        mapShown = mapShown || Object("Canvas/World").ActiveInHierarchy();
    }
    EXPECT_TRUE(mapShown) << "it went by the map";
    ASSERT_EQ(Running(), 3);
    Play(3.0);  // the fade out, and a little play
    game::RestaurantManager* arrived = game::RestaurantManager::Instance();
    ASSERT_NE(arrived, nullptr);
    EXPECT_NE(arrived, left);
    EXPECT_FALSE(Object("Canvas/World").ActiveSelf()) << "the new map starts closed";
    EXPECT_FALSE(arrived->Data().IsUnlocked);
    EXPECT_EQ(bot.Activity(), "idle") << "nothing to do here, and no journey on";

    // The tally follows into the new restaurant.
    EXPECT_FALSE(tally.FinishedAt().has_value()) << "of the restaurant the player is in";
    arrived->BuyUnlockable();
    Play(0.5);
    ASSERT_EQ(tally.PurchaseTimes().size(), 1u);
    const std::vector<game::RunTally::Restaurant>& restaurants = tally.Restaurants();
    ASSERT_EQ(restaurants.size(), 2u);
    EXPECT_EQ(restaurants[0].name, "Restaurant01");
    EXPECT_EQ(restaurants[0].finishedAt, 0.0) << "finished as the run began";
    EXPECT_EQ(restaurants[1].name, "Restaurant03");
    EXPECT_GT(restaurants[1].enteredAt, 1.0);
    EXPECT_EQ(restaurants[1].purchases, 1);
    EXPECT_EQ(restaurants[1].finishedAt, tally.FinishedAt()) << "finished by that purchase";
    EXPECT_EQ(bot.Stuck(), 0);
}

TEST_F(TravelChoreTest, ItStaysWhereItIsWhenThereIsNowhereToGoYet) {
    struct Case {
        const char* what;
        std::vector<Record> records;  // of restaurants 1, 2 ...
        std::vector<std::string> build;
    };
    const std::vector<std::string> twoRestaurants{"Loading", "Restaurant01", "Restaurant02"};
    const std::vector<Case> cases{
        {"the restaurant is not finished", {Record::Playing}, twoRestaurants},
        {"the build has no next restaurant", {Record::Finished}, {"Loading", "Restaurant01"}},
        {"every other restaurant is finished",
         {Record::Finished, Record::Finished},
         twoRestaurants},
        {"finished, but with a purchase added since",
         {Record::FinishedBeforeAnUpdate},
         twoRestaurants},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SaveRecords(c.records));
        UseContent(c.build);
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        engine::LogCapture log;
        bool mapShown = false;
        for (int frame = 0; frame < 5 * 60; ++frame) {
            Play(1.0 / 60.0);
            mapShown = mapShown || Object("Canvas/World").ActiveInHierarchy();
        }
        EXPECT_EQ(Running(), 1);
        EXPECT_FALSE(mapShown);
        EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "travel"), 0);
    }
}

}  // namespace
