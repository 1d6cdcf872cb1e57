// The restaurant map: which buttons are open for which saves and build lists, the lock picture
// and each button's own picture, travelling, and the limit of nine restaurants.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/core/RestaurantData.h"
#include "game/core/SaveSystem.h"
#include "game/ui/Map.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Drives the shipped map panel inside a bare restaurant scene and compares each button's state and
// picture with the save records and the build list. A test chooses the build list with UseContent,
// writes records with SaveRecords where it needs them, loads a restaurant by build index and opens
// the map with a tap on MapButton. Loading stands first in the build lists, so in the full build
// restaurant N is also scene N. The last test loads no scene and instead reads the messages of the
// content checker.
constexpr const char* PanelPath = "Canvas/MapPanel";
// Sets how many scenes SetUp writes and how many buttons are checked. The shipped panel must hold
// Window/Restaurant1 to Window/Restaurant3, or ButtonPath leads nowhere.
constexpr int Restaurants = 3;

// A restaurant with nothing but its manager, the map button and the shipped map panel.
constexpr const char* RestaurantScene = R"({"objects": [
    {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "MapButton", "components": [{"type": "UiRect", "anchorMin": [0, 0, 0],
            "anchorMax": [0, 0, 0], "pivot": [0, 0, 0], "size": [150, 150, 0]},
            {"type": "UiImage"}, {"type": "UiButton"},
            {"type": "PanelButton", "panel": "Canvas/MapPanel"}]},
        {"template": "MapPanel", "name": "MapPanel", "active": false}]}
]})";

class MapTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        // The real template is copied into the test's content, so a change to the shipped panel's
        // object names or button list shows up here.
        WriteContent("templates/MapPanel.json",
                     testing_support::ReadTextFile(std::string(STACKSERVE_CONTENT_DIR) +
                                                   "/templates/MapPanel.json"));
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        for (int number = 1; number <= Restaurants; ++number) {
            // The restaurants share one scene text; only the file name, and so the scene's name,
            // tells them apart.
            WriteContent("scenes/" + Map::RestaurantName(number) + ".json", RestaurantScene);
        }
    }
    // Records of the first restaurants, finished or not as listed; none of the others.
    void SaveRecords(const std::vector<bool>& finished) {
        // Old records go first, because a test may call this once per case and a leftover finished
        // record would open a button. Removing a file that does not exist is no error.
        for (int number = 1; number <= Restaurants; ++number) {
            std::filesystem::remove(SaveSystem::PathOf(Map::RestaurantName(number)));
        }
        for (size_t index = 0; index < finished.size(); ++index) {
            RestaurantData record(Map::RestaurantName(static_cast<int>(index) + 1), 1000);
            // IsUnlocked is what marks a restaurant as finished: set on record N, it opens button
            // N + 1. The list {false, true} writes record 1 unfinished and record 2 finished, and
            // leaves restaurant 3 without a record.
            record.IsUnlocked = finished[index];
            ASSERT_TRUE(SaveSystem::SaveData(record, record.RestaurantID));
        }
    }
    // The number is a build index, which matches the restaurant's number only while Loading is
    // scene 0 and the restaurants follow in order.
    void OpenRestaurant(int number) {
        ASSERT_TRUE(runtime->LoadSceneNow(number));
        StepFrames(2);
    }
    // A finger's tap on the middle of the element at `path`; false when it is not shown.
    bool Tap(const std::string& path) {
        // A missing object, one without a UiRect and one not laid out yet all end as false, so
        // callers can assert on the tap itself.
        engine::SceneObject* object = runtime->ActiveScene().FindByPath(path);
        const engine::UiRect* rect = object ? object->GetComponent<engine::UiRect>() : nullptr;
        if (rect == nullptr || !rect->WasLaidOut()) {
            return false;
        }
        const engine::Vector2 at = rect->LastScreenRect().Center();
        // Down and Up share pointer id 1 and the same point, which makes them one tap and not a
        // drag.
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, at});
        StepFrames(1);
        return true;
    }
    engine::SceneObject& Panel() { return Object(PanelPath); }
    static std::string ButtonPath(int number) {
        return std::string(PanelPath) + "/Window/Restaurant" + std::to_string(number) +
               "/IconBack/Button";
    }
    engine::UiButton& Button(int number) {
        return *Object(ButtonPath(number)).GetComponent<engine::UiButton>();
    }
    engine::UiSprite Picture(int number) {
        return Object(ButtonPath(number)).GetComponent<engine::UiImage>()->Sprite();
    }
    // Whether each button is open, checking that its picture agrees.
    std::array<bool, Restaurants> OpenButtons() {
        std::array<bool, Restaurants> open{};
        for (int number = 1; number <= Restaurants; ++number) {
            // Buttons count from 1 and the array from 0, so button 1 lands in open[0].
            open[number - 1] = Button(number).Interactable();
            EXPECT_EQ(Picture(number),
                      open[number - 1] ? engine::UiSprite::Star : engine::UiSprite::Lock)
                << "button " << number;
        }
        return open;
    }
};

TEST_F(MapTest, ButtonsOpenOnceThePreviousRestaurantIsFinishedAndTheBuildListsThem) {
    const std::vector<std::string> fullBuild{"Loading", "Restaurant01", "Restaurant02",
                                             "Restaurant03"};
    struct Case {
        const char* what;
        std::vector<bool> finished;  // records of restaurants 1, 2 ...: finished or not
        std::vector<std::string> build;
        std::array<bool, Restaurants> open;
    };
    // Button 1 is open in every case. Button N needs record N - 1 finished and its own scene at
    // index N of the build. With {false, true}, button 2 stays locked and button 3 opens. In the
    // last case Restaurant03 sits at index 2, so button 2 finds the wrong name there and button 3
    // finds no scene at index 3; both stay locked although both records are finished.
    const std::vector<Case> cases{
        {"fresh install", {}, fullBuild, {true, false, false}},
        {"first restaurant played, not finished", {false}, fullBuild, {true, false, false}},
        {"first restaurant finished", {true}, fullBuild, {true, true, false}},
        {"first two finished", {true, true}, fullBuild, {true, true, true}},
        {"only the previous restaurant counts", {false, true}, fullBuild, {true, false, true}},
        {"first finished, the build lacks the second",
         {true},
         {"Loading", "Restaurant01"},
         {true, false, false}},
        {"first finished, the build's second scene is another",
         {true, true},
         {"Loading", "Restaurant01", "Restaurant03"},
         {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveRecords(c.finished);
        UseContent(c.build);
        // Loading the scene again also closes the map that the case before left open, since the
        // scene starts its panel inactive.
        OpenRestaurant(1);
        ASSERT_TRUE(Tap("Canvas/MapButton"));
        ASSERT_TRUE(Panel().ActiveSelf());
        EXPECT_EQ(OpenButtons(), c.open);
        // A locked button takes no press.
        for (int number = 1; number <= Restaurants; ++number) {
            if (!c.open[number - 1]) {
                EXPECT_FALSE(Button(number).Click());
            }
        }
        // The refused clicks must have had no effect at all: the map is still open and -1 says
        // that no scene load is waiting.
        EXPECT_TRUE(Panel().ActiveSelf());
        EXPECT_EQ(runtime->PendingSceneLoad(), -1);
    }
}

TEST_F(MapTest, ReopeningTheMapShowsARestaurantFinishedMeanwhileWithItsOwnPicture) {
    UseContent({"Loading", "Restaurant01", "Restaurant02", "Restaurant03"});
    OpenRestaurant(1);
    ASSERT_TRUE(Tap("Canvas/MapButton"));
    ASSERT_EQ(OpenButtons(), (std::array<bool, Restaurants>{true, false, false}));
    ASSERT_TRUE(Tap(std::string(PanelPath) + "/Window/CloseButton"));
    ASSERT_FALSE(Panel().ActiveSelf());

    // The record is written while the scene keeps running, so the second opening passes only if
    // the buttons are worked out anew each time the map opens.
    SaveRecords({true});
    ASSERT_TRUE(Tap("Canvas/MapButton"));
    EXPECT_EQ(OpenButtons(), (std::array<bool, Restaurants>{true, true, false}));
}

TEST_F(MapTest, PressingTheRunningRestaurantOnlyClosesTheMap) {
    UseContent({"Loading", "Restaurant01", "Restaurant02", "Restaurant03"});
    // Restaurant 1 has to be finished, or button 2 would be locked and the tap would prove
    // nothing. The call also removes any record of restaurant 2, which the last check relies on.
    SaveRecords({true});
    OpenRestaurant(2);
    ASSERT_TRUE(Tap("Canvas/MapButton"));
    ASSERT_TRUE(Tap(ButtonPath(2)));
    EXPECT_FALSE(Panel().ActiveSelf());
    // Leaves time for a wrongly started journey to show itself before the scene index is checked.
    StepFrames(60);
    EXPECT_EQ(runtime->ActiveScene().BuildIndex(), 2);
    EXPECT_FALSE(std::filesystem::exists(SaveSystem::PathOf("Restaurant02"))) << "nothing saved";
}

TEST_F(MapTest, PressingAnOpenRestaurantClosesTheMapAndTravelsThere) {
    UseContent({"Loading", "Restaurant01", "Restaurant02", "Restaurant03"});
    SaveRecords({true});
    OpenRestaurant(1);
    ASSERT_TRUE(Tap("Canvas/MapButton"));
    // Click is called directly because Tap would step a frame; this way the next check sees the
    // panel as the press itself left it.
    ASSERT_TRUE(Button(2).Click());
    EXPECT_FALSE(Panel().ActiveSelf()) << "hidden at once, before the way out";
    EXPECT_TRUE(StepUntil([&] { return runtime->ActiveScene().BuildIndex() == 2; }, 600));
    // The new restaurant's map starts closed, and shows where the player is now as open.
    EXPECT_FALSE(Panel().ActiveSelf());
    ASSERT_TRUE(Tap("Canvas/MapButton"));
    EXPECT_EQ(OpenButtons(), (std::array<bool, Restaurants>{true, true, false}));
}

TEST_F(MapTest, CheckerRefusesMoreRestaurantsThanSavesCanName) {
    // Ten buttons in a map.
    std::string buttons;
    std::string children;
    // Builds the button list and the matching children side by side, so each listed name, B0 to
    // B9, has an object with a button behind it.
    for (int index = 0; index < 10; ++index) {
        const std::string name = "B" + std::to_string(index);
        buttons += (buttons.empty() ? "\"" : ", \"") + name + "\"";
        children += std::string(children.empty() ? "" : ", ") + "{\"name\": \"" + name +
                    "\", \"components\": [{\"type\": \"UiRect\"}, {\"type\": \"UiImage\"}, "
                    "{\"type\": \"UiButton\"}]}";
    }
    WriteContent("templates/TenMap.json",
                 "{\"components\": [{\"type\": \"UiRect\"}, {\"type\": \"Map\", "
                 "\"mapButtons\": [" +
                     buttons + "]}], \"children\": [" + children + "]}");
    // A build with a single restaurant keeps the second limit out of play, so only the ten buttons
    // of TenMap can break the rule while the shipped panel passes.
    UseContent({"Loading", "Restaurant01"});
    std::vector<std::string> errors = content->CheckAll();
    // Both texts must occur in the same message. The list is captured by reference, so after
    // errors is assigned again below, the same lambda searches the new messages.
    auto mentions = [&](const std::string& file, const std::string& what) {
        for (const std::string& error : errors) {
            if (error.find(file) != std::string::npos && error.find(what) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(mentions("TenMap", "lists 10 buttons")) << testing::PrintToString(errors);
    EXPECT_FALSE(mentions("MapPanel", "Map.mapButtons")) << testing::PrintToString(errors);

    // Ten restaurants in the build.
    std::vector<std::string> build{"Loading"};
    for (int number = 1; number <= 10; ++number) {
        // Numbers take two digits: 9 gives Restaurant09 and 10 gives Restaurant10.
        build.push_back("Restaurant" + std::string(number < 10 ? "0" : "") +
                        std::to_string(number));
    }
    UseContent(build);
    errors = content->CheckAll();
    EXPECT_TRUE(mentions("MapPanel", "the build list has 10 restaurants"))
        << testing::PrintToString(errors);
}

}  // namespace
