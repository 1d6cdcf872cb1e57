// Test fixture for the drive-thru and its cars: a manager with the package bubble, a pool of
// packages and notes, a player held still, and a window with its package stack, money pile,
// working spot and a straight lane of ten slots, selling to plain car templates.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiText.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CarController.h"
#include "game/people/OrderInfo.h"
#include "game/player/PlayerController.h"
#include "game/stations/DriveThruCounter.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

// Turns a few settings into a running drive-thru scene and gives tests short handles on its parts.
// A test first changes layout, maxOrder or movingSpeed, then calls LoadRestaurant, which prints
// those values into JSON, loads the scene and freezes the player; a later change has no effect
// until the files are written and loaded again. The test then unlocks the window, supplies
// packages with StockPackages and a worker with StandOnSpot, in either order, and can let
// WaitForOrder run the clock until the first car has ordered.
class DriveThruFixture : public EngineFixture {
protected:
    // Slots run from the window toward -z, SlotSpacing apart; cars appear beyond the last.
    static constexpr float SlotSpacing = 2.0f;
    // The last of ten slots is at z = -20, so cars appear 4 units behind it. The scene text in
    // WriteRestaurant repeats this position and the exit as plain numbers; change both places
    // together.
    static constexpr engine::Vector3 SpawnPosition{0.0f, 0.0f, -24.0f};
    static constexpr engine::Vector3 ExitPosition{12.0f, 0.0f, 0.0f};

    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Restaurant01"});
        WriteContent("templates/Package.json", R"({})");
        WriteContent("templates/Money.json", R"({})");
        // The spot's marker draws this model, and a test's Truck template, which has no
        // CarController, uses it too.
        WriteContent("models/Small.json",
                     R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#ffffff"}]})");
    }

    // What tests change in the scene: JSON text.
    struct Layout {
        // A test sets 9 here to get a lane the content rules refuse.
        int lanePoints = game::DriveThruCounter::MaxCars;
        // Pasted into the scene as it stands, so it must be a whole JSON array; "[]" gives a
        // window with no templates.
        std::string carTemplates = R"(["Car"])";
        std::string carFields;  // more CarController fields, each preceded by a comma
    };

    // Index 0 is the slot nearest the window: Slot(0) is at z = -2 and Slot(9) at z = -20. The
    // lane and its parent sit at the origin, so these local positions are world positions too.
    static engine::Vector3 Slot(int index) {
        return {0.0f, 0.0f, -SlotSpacing * static_cast<float>(index + 1)};
    }

    // Only writes the files. Tests of refused content call this and then load the scene
    // themselves, since LoadRestaurant asserts that loading succeeds.
    void WriteRestaurant() {
        WriteContent("templates/Car.json", R"({"components": [{"type": "CarController",
            "movingSpeed": )" + std::to_string(movingSpeed) +
                                               R"(, "maxOrder": )" + std::to_string(maxOrder) +
                                               layout.carFields + "}]}");
        // Builds the lane's children as a JSON list, with a comma before each entry but the first:
        // Q0 at z = -2, then Q1 at z = -4, and so on.
        std::string points;
        for (int i = 0; i < layout.lanePoints; ++i) {
            const engine::Vector3 at = Slot(i);
            points += std::string(i ? "," : "") + R"({"name": "Q)" + std::to_string(i) +
                      R"(", "position": [0, 0, )" + std::to_string(at.z) + "]}";
        }
        // The player starts at (30, 0, 30), well away from the triggers of the stack, spot and
        // money pile, so nothing is staffed or collected until a test moves the player. The worker
        // starts inactive.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "unlockables": ["DriveThru"], "packageOrderInfo": "Canvas/Bubble"}]},
            {"name": "Pool", "components": [{"type": "PoolManager", "pools": [
                {"itemTemplate": "Package", "size": 20}, {"itemTemplate": "Money", "size": 20}]}]},
            {"name": "Player", "tag": "Player", "position": [30, 0, 30], "components": [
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
            {"name": "DriveThru", "components": [{"type": "DriveThruCounter",
                "workingSpot": "DriveThru/Spot", "worker": "DriveThru/Worker",
                "spawnPoint": "DriveThru/Spawn", "despawnPoint": "DriveThru/Exit",
                "queuePoints": "DriveThru/Lane", "carTemplates": )" +
                                                     layout.carTemplates + R"(,
                "packageStack": "DriveThru/Stack", "moneyPile": "DriveThru/Money"}],
             "children": [
                {"name": "Stack", "position": [-5, 1, 5], "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                    {"type": "ObjectStack", "stackType": "Package"}]},
                {"name": "Spot", "position": [5, 0, 5], "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
                    {"type": "WorkingSpot", "indicatorImage": "DriveThru/Spot/Marker"}],
                 "children": [{"name": "Marker",
                               "components": [{"type": "MeshRenderer", "model": "Small"}]}]},
                {"name": "Money", "position": [-5, 0, -5], "components": [
                    {"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true},
                    {"type": "MoneyPile"}]},
                {"name": "Worker", "active": false},
                {"name": "Lane", "components": [{"type": "Waypoints"}], "children": [)" +
                                                     points + R"(]},
                {"name": "Spawn", "position": [0, 0, -24]},
                {"name": "Exit", "position": [12, 0, 0]}]}]})");
    }
    // May be called again within a test for a fresh scene. Pointers to cars or components taken
    // before that belong to the old scene.
    void LoadRestaurant() {
        WriteRestaurant();
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        // Set before the first frame: this scene has no floor, and an unfrozen player would fall.
        player->flag = true;  // tests place the player
        StepFrames(1);
    }

    // Looked up by path on each call, so it finds the current scene's window after a reload.
    game::DriveThruCounter& Window() {
        return *Object("DriveThru").GetComponent<game::DriveThruCounter>();
    }
    game::ObjectStack& Stack() {
        return *Object("DriveThru/Stack").GetComponent<game::ObjectStack>();
    }
    game::MoneyPile& Money() { return *Object("DriveThru/Money").GetComponent<game::MoneyPile>(); }
    game::OrderInfo& Bubble() { return *Object("Canvas/Bubble").GetComponent<game::OrderInfo>(); }
    std::string BubbleText() {
        return Object("Canvas/Bubble/Amount").GetComponent<engine::UiText>()->Text();
    }
    // Index 0 is the car at the window; the result can be null while the lane is empty.
    game::CarController* Car(int index) { return Window().QueuedCar(index); }
    // Puts `count` packages on the window's stack.
    void StockPackages(int count) {
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* package = game::PoolManager::Instance()->SpawnObject("Package");
            // A failed ASSERT leaves only this helper; the calling test goes on with the failure
            // recorded.
            ASSERT_NE(package, nullptr);
            Stack().AddToStack(*package);
        }
    }
    void StandOnSpot() {
        // The spot's trigger box reaches from y = 0 to 2, so a player placed at its origin
        // overlaps it. The frame after the move lets the trigger notice.
        player->GetTransform().SetPosition(Object("DriveThru/Spot").GetTransform().Position());
        StepFrames(1);
    }
    // Steps until the car at the window has ordered; false if none did in time.
    bool WaitForOrder(int limit = 60 * 20) {
        // The head is fetched anew each frame, as no car may have come yet. The default limit is
        // 20 seconds; at level 1 a car comes each 3.5 s and needs about 1.1 s for the 22 units to
        // the window.
        return StepUntil(
            [&] {
                const game::CarController* head = Car(0);
                return head != nullptr && head->HasOrder();
            },
            limit);
    }

    Layout layout;
    // Goes into the car template as the bound on an order. Tests that need exactly one package per
    // car set it to 2.
    int maxOrder = 5;
    float movingSpeed = 20.0f;  // world units per second: the lane is driven in about a second
    game::PlayerController* player = nullptr;
};

}  // namespace testing_support
