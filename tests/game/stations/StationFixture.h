// Test fixture for purchases: a restaurant whose manager sells the stations each test lists,
// a pay point with its fill, label and arrow, a progress panel, a pool of food and coins, the
// audio manager and a player held still that tests place on and off the pay point.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/player/PlayerController.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

// Builds a small restaurant as JSON content, loads it and gives tests short ways to drive and read
// it. SetUp prepares the content folder, silent audio and the templates, but no scene exists until
// a test calls LoadRestaurant. That call pastes a Restaurant's fields into one scene, loads it,
// takes hold of the player and runs a frame. Tests then move the player with PlacePlayer or
// StandOnBuyer, step frames and read the result through Get and the accessors built on it. A saved
// record takes part when SaveRecord runs before LoadRestaurant.
class StationFixture : public EngineFixture {
protected:
    // The same spot where the scene puts the player, far outside the pay point's 1.5 wide trigger
    // and the default stations at x 5 and 10.
    static constexpr engine::Vector3 Away{40.0f, 0.0f, 40.0f};

    // The strings are pasted into the scene as raw JSON, so they must be well formed. Each name in
    // `unlockables` has to match an object in `stations`, and a repeated name sells that station
    // again as its next level.
    struct Restaurant {
        std::string unlockables = R"(["S0", "S1"])";  // the purchase list
        std::string stations =                        // the stations' objects
            R"({"name": "S0", "position": [5, 0, 0], "components": [{"type": "Unlockable"}]},
               {"name": "S1", "position": [10, 0, 0], "components": [{"type": "Unlockable"}]})";
        int baseUnlockPrice = 75;
        int64_t startingMoney = 1000;
        // The coin tests count on exactly 4 queued "Money" items before the first payment.
        std::string pools = R"([{"itemTemplate": "Food", "size": 4},
                                {"itemTemplate": "Money", "size": 4}])";
    };

    // "Restaurant01" is the single scene listed, which makes it index 0 for LoadRestaurant. The
    // two box models serve the tests that swap a station's model.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Restaurant01"});
        WriteContent("templates/Food.json", R"({})");
        WriteContent("templates/Money.json", R"({})");
        WriteContent("models/Small.json",
                     R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#ffffff"}]})");
        WriteContent("models/Big.json",
                     R"({"parts": [{"shape": "box", "size": [2, 2, 2], "color": "#ffffff"}]})");
    }

    // Can be called again within a test to act as a reload: the scene file is rewritten, the scene
    // loaded anew and `player` pointed at the new instance.
    void LoadRestaurant(const Restaurant& restaurant) {
        // The fill starts at 0.5 here, so a test that reads 0 knows the buyer has set it and is
        // not seeing a default.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "unlockableBuyer": "Buyer", "baseUnlockPrice": )" +
                                                     std::to_string(restaurant.baseUnlockPrice) +
                                                     R"(, "startingMoney": )" +
                                                     std::to_string(restaurant.startingMoney) +
                                                     R"(, "unlockables": )" +
                                                     restaurant.unlockables + R"(}]},
            {"name": "Audio", "components": [{"type": "AudioManager", "SFXPlayer": "Audio/Effects",
                "SFXList": [{"id": "Money", "clip": "Money"}, {"id": "Magical", "clip": "Magical"}]}],
             "children": [{"name": "Effects", "components": [{"type": "AudioSource"}]}]},
            {"name": "Pool", "components": [{"type": "PoolManager", "pools": )" +
                                                     restaurant.pools + R"(}]},
            {"name": "Player", "tag": "Player", "position": [40, 0, 40], "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}]}]},
            {"name": "Buyer", "components": [
                {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true},
                {"type": "UnlockableBuyer", "progressFill": "Canvas/Fill",
                 "priceLabel": "Canvas/Price", "arrow": "Buyer/Arrow"}],
             "children": [{"name": "Arrow"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Fill", "components": [{"type": "UiRect"},
                    {"type": "UiImage", "fillMethod": "Radial360", "fillAmount": 0.5}]},
                {"name": "Price", "components": [{"type": "UiRect"}, {"type": "UiText"}]},
                {"name": "Progress", "components": [{"type": "UiRect"}, {"type": "UiImage"},
                    {"type": "ProgressDisplay", "progressGradient": [
                        {"time": 0, "color": [1, 0, 0, 1]}, {"time": 1, "color": [0, 1, 0, 1]}]}],
                 "children": [
                    {"name": "Bar", "components": [{"type": "UiRect"},
                        {"type": "UiImage", "fillMethod": "Horizontal"}]},
                    {"name": "Text", "components": [{"type": "UiRect"}, {"type": "UiText"}]}]}]},
            )" + restaurant.stations + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // tests place the player; it neither walks nor falls
        StepFrames(1);
    }
    // The name must equal the scene's, since the record is stored under it.
    void SaveRecord(const game::RestaurantData& record) {
        game::SaveSystem::SaveData(record, "Restaurant01");
    }

    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. The path
    // must therefore name an object that does carry a T, as the pointer is dereferenced either
    // way.
    template <class T>
    T& Get(const std::string& path) {
        T* found = Object(path).GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    game::RestaurantManager& Manager() { return *game::RestaurantManager::Instance(); }
    game::UnlockableBuyer& Buyer() { return Get<game::UnlockableBuyer>("Buyer"); }
    float Fill() { return Get<engine::UiImage>("Canvas/Fill").FillAmount(); }
    std::string PriceText() { return Get<engine::UiText>("Canvas/Price").Text(); }

    // Puts the player at `where` and runs a frame, so the trigger pass sees it there.
    void PlacePlayer(engine::Vector3 where) {
        player->GetTransform().SetPosition(where);
        StepFrames(1);
    }
    // Reads the pay point's position at the time of the call, so it also works after a purchase
    // has moved it to the next station.
    void StandOnBuyer() { PlacePlayer(Object("Buyer").GetTransform().Position()); }

    // Null until LoadRestaurant has run, and replaced by each further load.
    game::PlayerController* player = nullptr;
};

}  // namespace testing_support
