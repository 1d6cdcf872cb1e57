// Test fixture for the counter and its customers: a walkable floor, a manager with the food
// bubble, a pool of food, a player held still, and a counter with its stack, working spot and
// queue, selling to a plain customer template.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiText.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CustomerController.h"
#include "game/people/OrderInfo.h"
#include "game/player/PlayerController.h"
#include "game/stations/CounterTable.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

// A test changes `layout` and `maxOrder` first and calls LoadRestaurant after that, because both
// are only read while the scene and customer texts are written. Changing them later does nothing
// to a restaurant that is already loaded. The counter stands at the origin without rotation, so
// the positions of its children are also world positions.
class CounterFixture : public EngineFixture {
protected:
    // A derived SetUp has to call this one first: the engine fixture must exist before content can
    // be written to it.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        // The only scene, so LoadRestaurant loads it as index 0.
        UseContent({"Restaurant01"});
        // Items need no components here: the pool and the stacks only need an object they can
        // spawn and move.
        WriteContent("templates/Food.json", R"({})");
        WriteContent("templates/Money.json", R"({})");
        WriteContent("models/Small.json",
                     R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#ffffff"}]})");
    }

    // What fixtures built on this one change in the scene: JSON text for positions and sizes.
    struct Layout {
        // Bare NavAgent members without braces, placed between two commas. An empty string would
        // leave the commas side by side and break the JSON.
        std::string customerWalk = R"("speed": 4, "acceleration": 20)";
        // Pool entries separated by commas, without the surrounding brackets. Replacing the text
        // replaces the whole list, so Food and Money have to be named again.
        std::string pools = R"({"itemTemplate": "Food", "size": 20},
                               {"itemTemplate": "Money", "size": 20})";
        std::string floorSize = "[40, 0.2, 40]";
        // Far from the working spot at [5, 0, 5], so the player does not serve until StandOnSpot
        // moves it there.
        std::string playerPosition = "[30, 0, 30]";
        std::string spotPosition = "[5, 0, 5]";
        std::string moneyPosition = "[-5, 0, -5]";
        // The text goes in directly after the counter's closing brace, which is why each object
        // brings its own comma.
        std::string extraObjects;  // more top-level objects, each preceded by a comma
    };

    // Queue places run from the counter toward -z, 1 unit apart.
    void WriteRestaurant(int queuePoints) {
        // Written here and not in SetUp, so that a maxOrder or customerWalk set in the test body
        // still reaches the template.
        WriteContent("templates/Customer.json", R"({"components": [
            {"type": "NavAgent", )" + layout.customerWalk +
                                                    R"(, "stoppingDistance": 0.1},
            {"type": "CustomerController", "maxOrder": )" +
                                                    std::to_string(maxOrder) +
                                                    R"(, "stack": "Stack"}],
            "children": [{"name": "Stack", "position": [0, 1, 0.4],
                          "components": [{"type": "WobblingStack"}]}]})");
        std::string points;
        // Q0 lies at z = -1, Q1 at -2 and so on. The first entry gets no comma in front, so the
        // list is valid for any number of points, zero included.
        for (int i = 0; i < queuePoints; ++i) {
            points += std::string(i ? "," : "") + R"({"name": "Q)" + std::to_string(i) +
                      R"(", "position": [0, 0, )" + std::to_string(-1 - i) + "]}";
        }
        // Components refer to each other by object path, such as "Counter/Spot", so renaming or
        // moving an object here means changing each path that leads to it, in the tests as well.
        // Customers enter at z = -14, behind the last queue place.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "unlockables": ["Counter"], "foodOrderInfo": "Canvas/Bubble"}]},
            {"name": "Pool", "components": [{"type": "PoolManager", "pools": [)" +
                                                     layout.pools + R"(]}]},
            {"name": "Floor", "position": [0, -0.1, 0],
             "components": [{"type": "NavWalkable", "size": )" +
                                                     layout.floorSize + R"(}]},
            {"name": "Player", "tag": "Player", "position": )" +
                                                     layout.playerPosition + R"(, "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}]}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Bubble", "components": [{"type": "UiRect"}, {"type": "UiWorldAnchor"},
                    {"type": "OrderInfo", "iconImage": "Canvas/Bubble/Icon",
                     "amountText": "Canvas/Bubble/Amount"}],
                 "children": [
                    {"name": "Icon", "components": [{"type": "UiRect"}, {"type": "UiImage"}]},
                    {"name": "Amount", "components": [{"type": "UiRect"}, {"type": "UiText"}]}]}]},
            {"name": "Counter", "position": [0, 0, 0], "components": [{"type": "CounterTable",
                "workingSpot": "Counter/Spot", "worker": "Counter/Worker",
                "spawnPoint": "Counter/Spawn", "despawnPoint": "Counter/Exit",
                "queuePoints": "Counter/Queue", "customerTemplate": "Customer",
                "foodStack": "Counter/Stack", "moneyPile": "Counter/Money"}],
             "children": [
                {"name": "Stack", "position": [-5, 1, 5], "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                    {"type": "ObjectStack", "stackType": "Food"}]},
                {"name": "Spot", "position": )" + layout.spotPosition +
                                                     R"(, "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
                    {"type": "WorkingSpot", "indicatorImage": "Counter/Spot/Marker"}],
                 "children": [{"name": "Marker",
                               "components": [{"type": "MeshRenderer", "model": "Small"}]}]},
                {"name": "Money", "position": )" + layout.moneyPosition +
                                                     R"(, "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                    {"type": "MoneyPile"}]},
                {"name": "Worker", "active": false},
                {"name": "Queue", "components": [{"type": "Waypoints"}], "children": [)" +
                                                     points + R"(]},
                {"name": "Spawn", "position": [0, 0, -14]},
                {"name": "Exit", "position": [3, 0, -14]}]})" +
                                                     layout.extraObjects + "]}");
    }
    // ASSERT only leaves the function it stands in, so a failed load returns to the test. A test
    // that must not go on wraps the call in ASSERT_NO_FATAL_FAILURE.
    void LoadRestaurant() {
        // One queue place for each customer the counter can hold.
        WriteRestaurant(game::CounterTable::MaxCustomers);
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // tests place the player
        StepFrames(1);
    }

    // Looked up on each call, so no reference is kept from a scene that has since been replaced.
    game::CounterTable& Counter() { return *Object("Counter").GetComponent<game::CounterTable>(); }
    game::ObjectStack& Stack() {
        return *Object("Counter/Stack").GetComponent<game::ObjectStack>();
    }
    game::OrderInfo& Bubble() { return *Object("Canvas/Bubble").GetComponent<game::OrderInfo>(); }
    std::string BubbleText() {
        return Object("Canvas/Bubble/Amount").GetComponent<engine::UiText>()->Text();
    }
    // Puts `count` food items on the counter's stack.
    void StockFood(int count) {
        // Items come from the pool, as in play, and go on the stack without a frame being stepped
        // in between.
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* food = game::PoolManager::Instance()->SpawnObject("Food");
            ASSERT_NE(food, nullptr);
            Stack().AddToStack(*food);
        }
    }
    // Needs a loaded restaurant, since `player` is null before that. The frame afterwards lets the
    // game notice the player on the spot.
    void StandOnSpot() {
        player->GetTransform().SetPosition(Object("Counter/Spot").GetTransform().Position());
        StepFrames(1);
    }

    Layout layout;
    // The largest order, itself included: with 5 a customer asks for 1 to 5 items, with 1 always
    // for a single one.
    int maxOrder = 5;
    game::PlayerController* player = nullptr;
};

}  // namespace testing_support
