// The player's music and effects gains at the mixer: which sounds each scales, that they sit
// under the source's volume (a fade keeps running on the source), and that they reach both
// sounds already playing and later ones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Plays sounds on the silent backend and checks that what is heard is the sound's own volume times
// the gain of its group. A test starts sources, changes gains or volumes, then finds each sound by
// its clip's name in the mixer's list. Clips stay in a static vector of pointers, so references to
// them survive its growth. A name asked for again gives the clip first made under it, whatever
// length is passed, so tests sharing a name must agree on the length.
const AudioClip& MakeClip(const std::string& name, float seconds) {
    static std::vector<std::unique_ptr<AudioClip>> made;
    for (const auto& clip : made) {
        if (clip->Name() == name) {
            return *clip;
        }
    }
    const size_t frames = static_cast<size_t>(std::lround(seconds * AudioClip::SampleRate));
    made.push_back(std::make_unique<AudioClip>(name, 1, std::vector<int16_t>(frames, 100)));
    return *made.back();
}

class AudioGainTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        AudioSystem::UseBackend(AudioBackendKind::Silent);
        EngineFixture::SetUp();
    }
    AudioSource& MakeSource(const std::string& name, const AudioClip& clip, bool loop,
                            float volume) {
        AudioSource& source = SceneObject::Create(name).AddComponent<AudioSource>();
        source.SetClip(&clip);
        source.SetLoop(loop);
        source.SetVolume(volume);
        return source;
    }
    AudioSystem& Audio() { return runtime->GetService<AudioSystem>(); }
    // What the mixer plays `clip` at now; -1 when it is not playing.
    float HeardOf(const std::string& clip) {
        // The first match wins, so sounds that are to be told apart need clips of different names.
        for (const PlayingSound& sound : Audio().Sounds()) {
            if (sound.clip->Name() == clip) {
                return sound.heard;
            }
        }
        // A muted sound is still listed and gives 0, so a negative result can't be mistaken for
        // silence.
        return -1.0f;
    }
};

TEST_F(AudioGainTest, EachGainScalesOnlyItsGroupUnderTheSourceVolume) {
    // A looping clip of its own is music; a one-shot, even from the music's source, and a
    // clip that plays once are effects.
    AudioSource& music = MakeSource("Music", MakeClip("Song", 4.0f), true, 0.6f);
    AudioSource& steps = MakeSource("Steps", MakeClip("Jingle", 3.0f), false, 0.5f);
    music.Play();
    // The one-shot starts at the source volume times its own scale, 0.6 * 0.5 = 0.3, before the
    // effects gain.
    music.PlayOneShot(MakeClip("Chime", 2.0f), 0.5f);
    steps.Play();

    struct Case {
        float musicGain, effectsGain;
        float song, chime, jingle;
    };
    // In the fourth row the song is 0.6 * 0.5 = 0.3, the chime 0.3 * 0.25 = 0.075 and the jingle
    // 0.5 * 0.25 = 0.125.
    const Case cases[] = {
        {1.0f, 1.0f, 0.6f, 0.3f, 0.5f},  {0.0f, 1.0f, 0.0f, 0.3f, 0.5f},
        {1.0f, 0.0f, 0.6f, 0.0f, 0.0f},  {0.5f, 0.25f, 0.3f, 0.075f, 0.125f},
        {2.0f, -1.0f, 0.6f, 0.0f, 0.0f},  // clamped to [0, 1]
    };
    // The sounds started before the loop and no frame is stepped in it, so a new gain must show at
    // once on sounds already playing.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gains " << c.musicGain << ", " << c.effectsGain);
        Audio().SetGain(AudioGroup::Music, c.musicGain);
        Audio().SetGain(AudioGroup::Effects, c.effectsGain);
        EXPECT_NEAR(HeardOf("Song"), c.song, 1e-5f);
        EXPECT_NEAR(HeardOf("Chime"), c.chime, 1e-5f);
        EXPECT_NEAR(HeardOf("Jingle"), c.jingle, 1e-5f);
        EXPECT_FLOAT_EQ(music.Volume(), 0.6f) << "the source keeps its own volume";
    }
    // The last row's 2 was clamped to 1, so 1 is the gain in force when NaN arrives.
    Audio().SetGain(AudioGroup::Music, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Audio().Gain(AudioGroup::Music), 1.0f) << "NaN is refused";
}

TEST_F(AudioGainTest, AFadeRunsOnTheSourceVolumeAndTheGainScalesEachStep) {
    AudioSource& music = MakeSource("Music", MakeClip("Song", 4.0f), true, 0.8f);
    Audio().SetGain(AudioGroup::Music, 0.5f);
    music.Play();
    for (int frame = 1; frame <= 4; ++frame) {
        // The volumes are 0.6, 0.4, 0.2 and 0, heard at half: 0.3, 0.2, 0.1 and 0.
        const float volume = 0.8f - 0.2f * static_cast<float>(frame);
        music.SetVolume(volume);
        StepFrames(1);
        EXPECT_FLOAT_EQ(music.Volume(), volume);
        EXPECT_NEAR(HeardOf("Song"), volume * 0.5f, 1e-5f) << "frame " << frame;
    }
}

TEST_F(AudioGainTest, ASoundStartedWhileMutedIsRecordedSilentAndRisesWhenTurnedOn) {
    Audio().SetGain(AudioGroup::Effects, 0.0f);
    AudioSource& effects = MakeSource("Effects", MakeClip("Jingle", 3.0f), false, 0.9f);
    effects.Play();
    ASSERT_EQ(Audio().Events().size(), 1u);
    // The event keeps both levels: the source's 0.9, and 0.9 * 0 = 0 as heard.
    EXPECT_FLOAT_EQ(Audio().Events()[0].volume, 0.9f);
    EXPECT_FLOAT_EQ(Audio().Events()[0].heard, 0.0f);

    // 30 frames are 0.5 s of a 3 s clip, so it is still playing when the gain comes back.
    StepFrames(30);
    Audio().SetGain(AudioGroup::Effects, 1.0f);
    EXPECT_NEAR(HeardOf("Jingle"), 0.9f, 1e-5f) << "the sound played on, muted, all along";
    EXPECT_NEAR(Audio().Sounds()[0].time, 0.5f, 0.02f);
}

}  // namespace
