// The audio manager: one survivor across scenes, music changes with fades, effects that
// pause the music.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "game/core/AudioManager.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Both scenes use this same content, so a scene change brings in a second manager. Music has a
// full volume of 0.8, and a fade of 0.75 s lasts 45 frames. The list holds only Pop and Magical,
// which leaves other identifiers free to stand for missing effects.
constexpr const char* SceneWithAudio = R"({"objects": [{"name": "Audio", "components": [
    {"type": "AudioManager", "fadeDuration": 0.75, "BGMPlayer": "Audio/Music", "SFXPlayer": "Audio/Effects",
     "SFXList": [{"id": "Pop", "clip": "Pop"}, {"id": "Magical", "clip": "Magical"}]}],
    "children": [{"name": "Music", "components": [{"type": "AudioSource", "volume": 0.8}]},
                 {"name": "Effects", "components": [{"type": "AudioSource"}]}]}]})";

// Runs the audio manager on a silent backend and judges it by two things: the events the audio
// system records and the state of the music source. Events tell how often a clip was started,
// while volume, time and pause state show where a fade or an interruption has got to. Frames are
// 1/60 s, so the frame counts are chosen to fall just before or after the end of a fade or a clip.
class AudioManagerTest : public testing_support::EngineFixture {
protected:
    // The silent backend is chosen before the scene loads, so the manager and its sources start on
    // it.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"First", "Second"});
        WriteContent("scenes/First.json", SceneWithAudio);
        WriteContent("scenes/Second.json", SceneWithAudio);
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
    }
    AudioManager& Audio() { return *AudioManager::Instance(); }
    engine::AudioSource& Music() { return *Audio().BGMPlayer; }
    engine::AudioSystem& Sound() { return runtime->GetService<engine::AudioSystem>(); }
    int PlaysOf(const std::string& clip) {
        int plays = 0;
        for (const engine::AudioEvent& event : Sound().Events()) {
            // The comparison adds 1 for a match and 0 otherwise; other kinds of event for the same
            // clip do not count.
            plays += event.kind == engine::AudioEventKind::Played && event.clip == clip;
        }
        return plays;
    }
    const engine::AudioClip* Clip(const char* name) { return engine::AudioClip::FindAsset(name); }
};

TEST_F(AudioManagerTest, TheFirstManagerSurvivesSceneChangesAndALaterOneRemovesItself) {
    AudioManager* first = &Audio();
    // The change is only requested here and takes place during the frames stepped next. The second
    // scene then brings its own manager, which has to give way to the first.
    runtime->LoadScene(1);
    StepFrames(2);
    EXPECT_EQ(AudioManager::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<AudioManager>(true).size(), 1u);
    EXPECT_EQ(Audio().Owner().OwnerScene(), &runtime->PersistentScene());
}

TEST_F(AudioManagerTest, SameMusicRequestedAgainPlaysOnWithoutABreak) {
    Audio().PlayBGM(Clip("MusicLoading"), true, true);
    StepFrames(120);
    const float playedFor = Music().Time();
    Audio().PlayBGM(Clip("MusicLoading"), true, true);
    StepFrames(30);
    EXPECT_EQ(PlaysOf("MusicLoading"), 1);
    // 30 frames add 0.5 s, and the tolerance is little more than one frame. A restart would have
    // put the time back to about 0.5 s instead of about 2.5 s.
    EXPECT_NEAR(Music().Time(), playedFor + 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.8f);
}

TEST_F(AudioManagerTest, ChangingMusicFadesOutThenInOverTheFadeDuration) {
    // Starts without a fade, so the music is at 0.8 when the change is requested and the fade-out
    // begins from full volume.
    Audio().PlayBGM(Clip("MusicLoading"), true, false);
    StepFrames(1);
    Audio().PlayBGM(Clip("MusicRestaurant01"), true, true);
    StepFrames(22);  // 0.37 s: half way down
    EXPECT_GT(Music().Volume(), 0.0f);
    EXPECT_LT(Music().Volume(), 0.8f);
    EXPECT_EQ(PlaysOf("MusicRestaurant01"), 0);
    // 46 frames have passed and the fade-out took 45, so the new clip has only begun to rise:
    // about one frame's worth of 0.8.
    StepFrames(24);  // 0.77 s: the new clip has started, from silence
    EXPECT_EQ(PlaysOf("MusicRestaurant01"), 1);
    EXPECT_LT(Music().Volume(), 0.2f);
    // 91 frames in all, one more than the 90 that the two fades of 45 need.
    StepFrames(45);  // 1.52 s
    EXPECT_FLOAT_EQ(Music().Volume(), 0.8f);
    EXPECT_EQ(Music().Clip(), Clip("MusicRestaurant01"));
}

TEST_F(AudioManagerTest, EffectsPlayByIdentifierAndMissingOnesPlayNothing) {
    // Drops what was recorded while the scene started, so that the total below covers these three
    // calls only.
    Sound().ClearEvents();
    Audio().PlaySFX(AudioID::Pop, false);
    Audio().PlaySFX(AudioID::Kaching, false);  // not in the list
    Audio().PlaySFX(nullptr, true);
    EXPECT_EQ(PlaysOf("Pop"), 1);
    // A total of one also shows that the null effect left no event, although it asked for the
    // music to be paused.
    EXPECT_EQ(Sound().Events().size(), 1u);
}

TEST_F(AudioManagerTest, AnEffectThatPausesTheMusicResumesItAfterItsLengthWithAFade) {
    Audio().PlayBGM(Clip("MusicRestaurant01"), true, false);
    StepFrames(60);
    const float pausedAt = Music().Time();
    const engine::AudioClip* effect = Clip("Magical");
    Audio().PlaySFX(effect, true);
    EXPECT_TRUE(Music().IsPaused());
    // Stops two frames short of the effect's end, and the next step goes two frames past it. For a
    // clip of 2 s that means looking at frames 118 and 122.
    StepFrames(static_cast<int>(effect->Length() * 60.0f) - 2);
    EXPECT_TRUE(Music().IsPaused());
    StepFrames(4);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_NEAR(Music().Time(), pausedAt, 0.1f) << "resumed where it stopped";
    EXPECT_LT(Music().Volume(), 0.2f) << "rising from silence";
    // 50 frames outlast the 45 of the fade-in, so the volume must be back at exactly its old
    // value.
    StepFrames(50);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.8f);
}

TEST_F(AudioManagerTest, AnEffectListedTwiceIsAContentErrorAndTheSceneIsNotStarted) {
    UseContent({"Twice"});
    WriteContent("scenes/Twice.json", R"({"objects": [{"name": "Audio", "components": [
        {"type": "AudioManager", "SFXList": [{"id": "Pop", "clip": "Pop"},
            {"id": "Money", "clip": "Money"}, {"id": "Pop", "clip": "Magical"}]}]}]})");
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    // The two Pop entries name different clips, so it is the identifier that may not repeat.
    // Indexes count from 0, and the error sits on the later entry and points back to the first.
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{contentDir.Path() +
                                       "/scenes/Twice.json: Audio: AudioManager.SFXList[2].id: "
                                       "the effect Pop is already listed at SFXList[0]; list "
                                       "each effect once"});
}

}  // namespace
