// The loading scene: how long it shows, and which restaurant it opens for what was stored.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/SaveSystem.h"
#include "game/menu/MainMenuManager.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr const char* WarningFragment = "names no restaurant of this build";

class MainMenuManagerTest : public testing_support::EngineFixture {
protected:
    // A build of the loading scene and three empty restaurants; `loadingSeconds` as the
    // designer set it.
    void UseBuild(float loadingSeconds) {
        UseContent({"Loading", "Restaurant01", "Restaurant02", "Restaurant03"});
        for (const char* name : {"Restaurant01", "Restaurant02", "Restaurant03"}) {
            WriteContent(std::string("scenes/") + name + ".json", R"({"objects": []})");
        }
        WriteContent("scenes/Loading.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 100}], "children": [
                {"name": "Cover", "components": [
                    {"type": "UiRect", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
                    {"type": "UiImage", "color": [0, 0, 0, 0]},
                    {"type": "ScreenFader", "fadeTime": 0.5}]}]},
            {"name": "Menu", "components": [{"type": "MainMenuManager",
                "screenFader": "Canvas/Cover", "loadingSeconds": )" +
                                                std::to_string(loadingSeconds) + R"(}]}]})");
    }
    // Runs the loading scene until it has left, for at most a minute of game time.
    std::string OpenedScene() {
        if (!runtime->LoadSceneNow(0)) {
            return "loading scene did not load";
        }
        StepUntil([&] { return runtime->ActiveScene().BuildIndex() != 0; }, 3600);
        return runtime->ActiveScene().Name();
    }
};

TEST_F(MainMenuManagerTest, OpensTheStoredRestaurantOrTheFirstWithAWarningWhenItNamesNone) {
    struct Case {
        const char* what;
        std::optional<int32_t> stored;  // empty: no file (a first start)
        const char* opens;
        bool warns;
    };
    const Case cases[] = {
        {"first start", std::nullopt, "Restaurant01", false},
        {"first restaurant", 1, "Restaurant01", false},
        {"last restaurant", 3, "Restaurant03", false},
        {"the loading scene itself", 0, "Restaurant01", true},
        {"negative", -2, "Restaurant01", true},
        {"just past the end", 4, "Restaurant01", true},
        {"far past the end", 2'000'000'000, "Restaurant01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseBuild(0.1f);
        std::filesystem::remove(SaveSystem::PathOf("LastSceneIndex"));
        if (c.stored) {
            ASSERT_TRUE(SaveSystem::SaveData(*c.stored, "LastSceneIndex"));
        }
        LogCapture log;
        EXPECT_EQ(OpenedScene(), c.opens);
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, WarningFragment), c.warns ? 1 : 0);
    }
}

TEST_F(MainMenuManagerTest, ADamagedStoredRestaurantOpensTheFirstOne) {
    UseBuild(0.1f);
    testing_support::WriteTextFile(SaveSystem::PathOf("LastSceneIndex"), "not a save file");
    LogCapture log;
    EXPECT_EQ(OpenedScene(), "Restaurant01");
    EXPECT_GE(log.CountContaining(LogLevel::Warning, "LastSceneIndex"), 1);
}

TEST_F(MainMenuManagerTest, ShowsTheLoadingScreenForItsTimeThenCoversItBeforeLoading) {
    UseBuild(12.0f);
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    engine::SceneObject& cover = Object("Canvas/Cover");
    const engine::Vector2 middle = engine::Ui::ScreenSize() * 0.5f;
    StepFrames(12 * 60 + 6);  // the loading time and a little of the wait for the advert
    EXPECT_EQ(runtime->ActiveScene().Name(), "Loading");
    EXPECT_EQ(engine::Ui::FindTargetAt(middle), nullptr) << "not covered yet";
    StepFrames(12);  // past the 0.2 s wait: the fade has begun
    EXPECT_EQ(engine::Ui::FindTargetAt(middle), &cover) << "touches blocked while it darkens";
    EXPECT_EQ(runtime->ActiveScene().Name(), "Loading");
    StepFrames(32);  // the fade's half second and the load at the end of its frame
    EXPECT_EQ(runtime->ActiveScene().Name(), "Restaurant01");
}

}  // namespace
