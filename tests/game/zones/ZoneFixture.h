// Test fixture for trigger zones: a restaurant manager, the audio manager with the item
// sounds, and a player held still (no gravity) that tests place in and out of zones. The
// zones themselves come from each test's own objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

class ZoneFixture : public EngineFixture {
protected:
    // Far from every zone of the tests.
    static constexpr engine::Vector3 Away{40.0f, 0.0f, 40.0f};

    // Loads a scene of the fixture's objects and `objects` (JSON objects, comma separated).
    void LoadZones(const std::string& objects) {
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Zones"});
        WriteContent("scenes/Zones.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
            {"name": "Audio", "components": [{"type": "AudioManager", "SFXPlayer": "Audio/Effects",
                "SFXList": [{"id": "Pop", "clip": "Pop"}, {"id": "Trash", "clip": "Trash"}]}],
             "children": [{"name": "Effects", "components": [{"type": "AudioSource"}]}]},
            {"name": "Player", "tag": "Player", "position": [40, 0, 40], "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "position": [0, 1, 0.5],
                           "components": [{"type": "WobblingStack"}]}]})" +
                                              (objects.empty() ? "" : ",\n" + objects) + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        player = game::PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // tests place the player; it neither walks nor falls
        StepFrames(1);
    }
    template <class T>
    T& Get(const std::string& path) {
        T* found = Object(path).GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    // Puts the player at `where` and runs a frame, so the trigger pass sees it there.
    void PlacePlayer(engine::Vector3 where) {
        player->GetTransform().SetPosition(where);
        StepFrames(1);
    }
    void PlacePlayerAt(const std::string& path) {
        PlacePlayer(Object(path).GetTransform().Position());
    }
    int PlaysOf(const std::string& clip) {
        int plays = 0;
        for (const engine::AudioEvent& event :
             runtime->GetService<engine::AudioSystem>().Events()) {
            plays += event.kind == engine::AudioEventKind::Played && event.clip == clip;
        }
        return plays;
    }

    game::PlayerController* player = nullptr;
};

}  // namespace testing_support
