// The sound settings: the gains under the audio manager's fades, the shipped panel's switches
// and blocker, and the choice kept across a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/core/AudioManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/SettingsPanel.h"
#include "tests/support/EngineFixture.h"

using engine::AudioGroup;
using game::SettingsPanel;

namespace {

// Checks that the music and sound switches act as gains on top of the volumes the audio manager
// sets, and that the choice is stored. The first fixture plays clips in this small scene on the
// silent backend and compares a sound's own volume with what the mixer lets be heard. The second
// taps through the shipped panel and reads its texts, the group gains and the store. The scene's
// music volume of 0.8 and fade of 0.75 seconds are the numbers behind the frame counts in the fade
// test.
constexpr const char* SceneWithAudio = R"({"objects": [{"name": "Audio", "components": [
    {"type": "AudioManager", "fadeDuration": 0.75, "BGMPlayer": "Audio/Music", "SFXPlayer": "Audio/Effects",
     "SFXList": [{"id": "Pop", "clip": "Pop"}]}],
    "children": [{"name": "Music", "components": [{"type": "AudioSource", "volume": 0.8}]},
                 {"name": "Effects", "components": [{"type": "AudioSource"}]}]}]})";

class SettingsAudioTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"First"});
        WriteContent("scenes/First.json", SceneWithAudio);
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
    }
    game::AudioManager& Audio() { return *game::AudioManager::Instance(); }
    engine::AudioSystem& Mixer() { return runtime->GetService<engine::AudioSystem>(); }
    // The music's source volume and what the mixer plays it at.
    std::pair<float, float> Music() {
        // Effects are one-shot sounds, so the first sound that is not one-shot is the music. With
        // no music playing the pair is -1, which no real volume can equal.
        for (const engine::PlayingSound& sound : Mixer().Sounds()) {
            if (!sound.oneShot) {
                return {sound.volume, sound.heard};
            }
        }
        return {-1.0f, -1.0f};
    }
    const engine::AudioClip* Clip(const char* name) { return engine::AudioClip::FindAsset(name); }
};

TEST_F(SettingsAudioTest, MusicOffStaysSilentThroughAFadeThatStillReturnsToTheOriginalVolume) {
    // Starts without a fade, so the volume already stands at 0.8 when the faded change of clip
    // begins.
    Audio().PlayBGM(Clip("MusicLoading"), true, false);
    StepFrames(1);
    SettingsPanel::SetOn(AudioGroup::Music, false);
    Audio().PlayBGM(Clip("MusicRestaurant01"), true, true);
    // At 60 frames a second each half of the fade takes 0.75 * 60 = 45 frames. Frame 22 is about
    // midway through the fade out, and 60 more reach frame 82, inside the fade in that ends near
    // frame 90.
    StepFrames(22);  // fading out
    EXPECT_GT(Music().first, 0.0f);
    EXPECT_LT(Music().first, 0.8f);
    EXPECT_FLOAT_EQ(Music().second, 0.0f);
    StepFrames(60);  // the new clip is fading in
    EXPECT_LT(Music().first, 0.8f);
    EXPECT_FLOAT_EQ(Music().second, 0.0f);

    SettingsPanel::SetOn(AudioGroup::Music, true);  // mid-fade: heard follows the fade at once
    EXPECT_FLOAT_EQ(Music().second, Music().first);
    // Frame 112 in all, well past the end of the fade in.
    StepFrames(30);
    EXPECT_FLOAT_EQ(Music().first, 0.8f) << "the fade in ends at the scene's volume";
    EXPECT_FLOAT_EQ(Music().second, 0.8f);
}

TEST_F(SettingsAudioTest, SoundOffMutesEffectsAndLeavesTheMusicPlaying) {
    Audio().PlayBGM(Clip("MusicLoading"), true, false);
    SettingsPanel::SetOn(AudioGroup::Effects, false);
    Audio().PlaySFX(game::AudioID::Pop, false);
    // The music start is event 0 and the effect is event 1. The muted effect still counts as an
    // event, and the assert guards the index used next.
    ASSERT_EQ(Mixer().Events().size(), 2u);
    EXPECT_FLOAT_EQ(Mixer().Events()[1].heard, 0.0f) << "the effect";
    EXPECT_FLOAT_EQ(Music().second, 0.8f);
    // The default of -1 tells a key that was never written apart from a stored 0.
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(SettingsPanel::SoundOnKey, -1), 0);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(SettingsPanel::MusicOnKey, -1), -1)
        << "only the switch changed is written";
}

// The first restaurant as shipped, with its settings button and panel.
class SettingsPanelTest : public testing_support::EngineFixture {
protected:
    // The root stays active and holds both SettingsButton and the child Panel; opening and closing
    // switches only that child.
    static constexpr const char* Root = "Canvas/SettingsPanel/";

    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(5);
    }
    engine::SceneObject& At(const std::string& path) { return Object(Root + path); }
    engine::Vector2 CentreOf(const std::string& path) {
        const engine::UiRect* rect = At(path).GetComponent<engine::UiRect>();
        // A function that returns a value cannot use ASSERT, so the failure is recorded and,
        // without a rect, a point off the screen is returned in place of a null access.
        EXPECT_TRUE(rect != nullptr && rect->WasLaidOut()) << path << " is not shown";
        return rect ? rect->LastScreenRect().Center() : engine::Vector2(-1.0f);
    }
    void Tap(engine::Vector2 at) {
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, at});
        StepFrames(1);
    }
    std::string StateOf(const std::string& row) {
        return At("Panel/Window/" + row + "/State").GetComponent<engine::UiText>()->Text();
    }
    float Gain(AudioGroup group) { return runtime->GetService<engine::AudioSystem>().Gain(group); }
    // How far the player walks while a finger drags up from `from` for half a second.
    float DragDistance(engine::Vector2 from) {
        game::PlayerController* player = game::PlayerController::instance();
        const engine::Vector3 before = player->GetTransform().Position();
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, 1, from});
        // Screen y grows downwards, so -80 drags upwards: a finger at y 800 moves to 720.
        engine::Ui::HandlePointer(
            {engine::PointerEvent::Kind::Move, 1, from + engine::Vector2(0, -80)});
        // The finger stays down through these frames, which is when the player walks; lifting it
        // afterwards leaves no touch held for the next drag or tap.
        StepFrames(30);
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, 1, from});
        StepFrames(1);
        return engine::Vec3::Distance(player->GetTransform().Position(), before);
    }
};

TEST_F(SettingsPanelTest, SwitchesFlipTheirGroupAtOnceAndKeepIt) {
    ASSERT_FALSE(At("Panel").ActiveSelf()) << "closed as the restaurant opens";
    Tap(CentreOf("SettingsButton"));
    ASSERT_TRUE(At("Panel").ActiveInHierarchy());
    EXPECT_EQ(StateOf("Music"), "ON");
    EXPECT_EQ(StateOf("Sound"), "ON");

    Tap(CentreOf("Panel/Window/Music/Toggle"));
    EXPECT_EQ(StateOf("Music"), "OFF");
    EXPECT_FLOAT_EQ(Gain(AudioGroup::Music), 0.0f);
    EXPECT_FLOAT_EQ(Gain(AudioGroup::Effects), 1.0f);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(SettingsPanel::MusicOnKey, -1), 0);

    // Sound goes off while music is off, then music comes back on. The mixed result, music on and
    // sound off, shows that neither switch carries the other along.
    Tap(CentreOf("Panel/Window/Sound/Toggle"));
    Tap(CentreOf("Panel/Window/Music/Toggle"));
    EXPECT_EQ(StateOf("Music"), "ON");
    EXPECT_EQ(StateOf("Sound"), "OFF");
    EXPECT_FLOAT_EQ(Gain(AudioGroup::Music), 1.0f);
    EXPECT_FLOAT_EQ(Gain(AudioGroup::Effects), 0.0f);

    Tap(CentreOf("Panel/Window/CloseButton"));
    EXPECT_FALSE(At("Panel").ActiveSelf());
}

TEST_F(SettingsPanelTest, OpenPanelBlocksTheJoystickAndTheClosedOneDoesNot) {
    const engine::Vector2 open = {270.0f, 800.0f};  // below the window, over the floor
    // This drag must come first: it proves that the point reaches the joystick and the player can
    // walk from here, so standing still later can only be due to the open panel.
    EXPECT_GT(DragDistance(open), 0.5f) << "the closed panel's full-screen root lets touches by";
    Tap(CentreOf("SettingsButton"));
    ASSERT_TRUE(At("Panel").ActiveInHierarchy());
    EXPECT_LT(DragDistance(open), 0.01f) << "the blocker takes the touch";
    EXPECT_TRUE(At("Panel").ActiveInHierarchy()) << "a touch on the blocker does not close it";
}

TEST_F(SettingsPanelTest, ChoiceIsKeptAcrossARestartAndAppliedBeforeThePanelOpens) {
    SettingsPanel::SetOn(AudioGroup::Music, false);

    // A new run: the store reread from its file, a fresh mixer, the app's start-up step.
    runtime.reset();
    engine::SettingsStore::ResetShared();
    runtime = std::make_unique<engine::Runtime>();
    SettingsPanel::ApplyStoredAudio();
    // No scene is loaded yet, so these gains can come only from the start-up step and not from the
    // panel. Sound was never written and counts as on.
    EXPECT_FLOAT_EQ(Gain(AudioGroup::Music), 0.0f);
    EXPECT_FLOAT_EQ(Gain(AudioGroup::Effects), 1.0f);

    ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
    StepFrames(5);
    // The panel is a new object in a newly loaded scene, so its OFF has to come from the kept
    // choice.
    Tap(CentreOf("SettingsButton"));
    EXPECT_EQ(StateOf("Music"), "OFF");
    EXPECT_EQ(StateOf("Sound"), "ON");
}

}  // namespace
