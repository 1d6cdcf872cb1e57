// Audio sources on the silent backend: what it records, playback time on the frame clock,
// clip ends, volume, one-shots, the lifecycle, content; and the SDL_mixer device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Drives audio sources through their public calls and checks the outcome in three places: the
// source's own state, the mixer's list of playing sounds, and the silent backend's record turned
// into short text lines. Playback moves on by stepping frames of 1/60 s, so positions and clip
// ends can be worked out as frame counts. Reading the record also empties it, so each check covers
// what happened since the last reading. The last two tests replace the runtime to try the
// SDL_mixer backend, and teardown selects the silent one again.
constexpr float Frame = 1.0f / 60.0f;

// Quiet mono clips made for the tests: their length is what matters.
const AudioClip& Clip(const std::string& name, float seconds) {
    // Clips are kept for the whole process and found by name, so repeated calls give the same
    // address, which the tests compare. A second call with another length still returns the first
    // clip. The vector holds pointers, so its growth doesn't move the clips.
    static std::vector<std::unique_ptr<AudioClip>> made;
    for (const auto& clip : made) {
        if (clip->Name() == name) {
            return *clip;
        }
    }
    // Rounding rather than truncating keeps a product that falls just under a whole number from
    // losing a frame.
    const size_t frames = static_cast<size_t>(std::lround(seconds * AudioClip::SampleRate));
    made.push_back(std::make_unique<AudioClip>(name, 1, std::vector<int16_t>(frames, 100)));
    return *made.back();
}
// 15 frames of 1/60 s.
const AudioClip& Chime() {
    return Clip("Chime", 0.25f);
}
// 4 s is 240 frames, longer than any test here steps while it plays, so it doesn't end by itself.
const AudioClip& Song() {
    return Clip("Song", 4.0f);
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name(name) {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below.
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            // A variable that did not exist before is removed again, not left behind as an empty
            // one.
            unsetenv(name);
        }
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name;
    // Empty when the variable was not set, which differs from one set to an empty string.
    std::optional<std::string> previous;
};

class AudioSourceTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // The backend is selected ahead of the base setup, as the tests below select theirs before
        // building a runtime.
        AudioSystem::UseBackend(AudioBackendKind::Silent);
        EngineFixture::SetUp();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The selection outlives a runtime, so a test that chose SDL_mixer must not pass it on to
        // the next one.
        AudioSystem::UseBackend(AudioBackendKind::Silent);
    }

    AudioSource& MakeSource(const AudioClip* clip, const std::string& name = "Speaker") {
        AudioSource& source = SceneObject::Create(name).AddComponent<AudioSource>();
        source.SetClip(clip);
        return source;
    }
    AudioSystem& Audio() { return runtime->GetService<AudioSystem>(); }

    // The record as short lines: "played Song loop 0.5", "paused Song", "played Chime
    // one-shot 0.25" ...
    std::vector<std::string> TakeEvents() {
        // Indexed by the numeric value of AudioEventKind, so the words must stand in the order of
        // its enumerators, and a new kind needs a word here.
        static const char* Kinds[] = {"played", "paused", "resumed", "stopped", "ended"};
        std::vector<std::string> lines;
        for (const AudioEvent& event : Audio().Events()) {
            std::string line = std::string(Kinds[static_cast<int>(event.kind)]) + " " + event.clip;
            if (event.kind == AudioEventKind::Played) {
                char volume[16];
                // %g drops trailing zeros and rounds to six significant digits, so a float 0.3
                // prints as "0.3" and 1 as "1". Its longest output fits the 16 bytes.
                std::snprintf(volume, sizeof volume, "%g", event.volume);
                line += std::string(event.oneShot ? " one-shot" : "") +
                        (event.loop ? " loop" : "") + " " + volume;
            }
            lines.push_back(line);
        }
        // Without this the next call would return these lines again.
        Audio().ClearEvents();
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(AudioSourceTest, SilentBackendRecordsPlayPauseResumeStopAndOneShotsInOrder) {
    AudioSource& source = MakeSource(&Song());
    source.SetLoop(true);
    source.SetVolume(0.5f);

    source.Play();
    source.Pause();
    source.Pause();  // already paused: nothing more to record
    source.UnPause();
    source.PlayOneShot(Chime(), 0.5f);
    source.Play();  // restarts the clip from its beginning
    source.Stop();  // the clip and the one-shot still sounding

    // The one-shot is recorded at 0.5 * 0.5 = 0.25. Playing again first stops the running clip,
    // hence the "stopped Song" in the middle. The final stops come in starting order: the chime
    // began before the restarted song.
    EXPECT_EQ(TakeEvents(), (Lines{"played Song loop 0.5", "paused Song", "resumed Song",
                                   "played Chime one-shot 0.25", "stopped Song",
                                   "played Song loop 0.5", "stopped Chime", "stopped Song"}));
    EXPECT_TRUE(Audio().Sounds().empty());
}

TEST_F(AudioSourceTest, TimeFollowsUnscaledFramesAndResumesWherePaused) {
    AudioSource& source = MakeSource(&Song());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Time(), 0.0f);

    StepFrames(30);
    EXPECT_NEAR(source.Time(), 0.5f, 1e-4f);

    source.Pause();
    StepFrames(30);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    EXPECT_NEAR(source.Time(), 0.5f, 1e-4f) << "a paused clip holds its place";

    source.UnPause();
    // A time scale of 0 would freeze scaled time, yet 15 more frames must still take the clip from
    // 0.5 to 0.5 + 15/60 = 0.75 s.
    Time::SetTimeScale(0.0f);
    StepFrames(15);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.75f, 1e-4f) << "sound runs on while the game is paused";

    // Unlike a pause, a stop gives up the place in the clip, so the time returns to 0.
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsPaused());
    EXPECT_FLOAT_EQ(source.Time(), 0.0f);
}

TEST_F(AudioSourceTest, NonLoopingClipEndsOnItsOwnAndLoopingOneWraps) {
    struct Case {
        bool loop;
        int frames;
        bool playing;
        float time;
    };
    // Chime lasts exactly 15 frames.
    const Case cases[] = {
        {false, 14, true, 14 * Frame}, {false, 15, false, 0.0f},    {true, 16, true, 1 * Frame},
        {true, 20, true, 5 * Frame},   {true, 95, true, 5 * Frame},
    };
    // The pairs 14 and 15 pin the end to the exact frame. Looping time is the remainder: 16 frames
    // leave 1, and 95 = 6 * 15 + 5 leave 5, after six wraps.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "looping" : "once") + " after " +
                     std::to_string(c.frames) + " frames");
        AudioSource& source = MakeSource(&Chime());
        source.SetLoop(c.loop);
        source.Play();
        // Drops the "played" line, so the later check sees just what the stepping caused.
        TakeEvents();
        StepFrames(c.frames);
        EXPECT_EQ(source.IsPlaying(), c.playing);
        EXPECT_NEAR(source.Time(), c.time, 1e-4f);
        // A wrap is not an end: a looping clip records nothing as it starts over.
        EXPECT_EQ(TakeEvents(), c.playing ? Lines{} : Lines{"ended Chime"});
        // A looping source would otherwise play on into the next case and add to its record.
        source.Stop();
        TakeEvents();
    }
}

TEST_F(AudioSourceTest, VolumeAppliesAtOnceToTheClipAndOneShotsKeepTheirStartingVolume) {
    AudioSource& source = MakeSource(&Song());
    source.SetVolume(0.8f);
    source.Play();
    // The one-shot takes 0.8 * 0.5 = 0.4 at its start and must hold it while the source fades.
    source.PlayOneShot(Chime(), 0.5f);

    // A fade, stepped one frame at a time as a tween would.
    for (int frame = 1; frame <= 4; ++frame) {
        // The steps are 0.6, 0.4, 0.2 and 0. Four frames are well within the chime's 15, so both
        // sounds last through the fade, and the clip stays listed even at volume 0.
        const float expected = 0.8f - 0.2f * static_cast<float>(frame);
        source.SetVolume(expected);
        StepFrames(1);
        const std::vector<PlayingSound> sounds = Audio().Sounds();
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_NEAR(sounds[0].volume, expected, 1e-5f) << "the clip, frame " << frame;
        EXPECT_NEAR(sounds[1].volume, 0.4f, 1e-5f) << "the one-shot, frame " << frame;
    }
    // Volumes above 1 are clamped, both on the source and on the sound already playing.
    source.SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(Audio().Sounds()[0].volume, 1.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndIndependentlyOfTheClip) {
    // The source has no clip of its own, since a one-shot brings its clip with it.
    AudioSource& source = MakeSource(nullptr);
    source.PlayOneShot(Chime());
    StepFrames(5);
    source.PlayOneShot(Chime());
    source.PlayOneShot(Song(), 0.3f);
    EXPECT_FALSE(source.IsPlaying()) << "one-shots are not the source's clip";
    EXPECT_EQ(Audio().Sounds().size(), 3u);

    StepFrames(10);  // the first chime is done, the second is 10 frames in
    std::vector<PlayingSound> sounds = Audio().Sounds();
    // At frame 15 the first chime has played its full length. The second started at frame 5, so it
    // is now first in the list, ahead of the song.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].clip, &Chime());
    EXPECT_NEAR(sounds[0].time, 10 * Frame, 1e-4f);
    EXPECT_EQ(sounds[1].clip, &Song());

    // This brings the second chime to 15 frames as well, leaving the song alone.
    StepFrames(5);
    ASSERT_EQ(Audio().Sounds().size(), 1u);
    EXPECT_EQ(TakeEvents(), (Lines{"played Chime one-shot 1", "played Chime one-shot 1",
                                   "played Song one-shot 0.3", "ended Chime", "ended Chime"}));
}

TEST_F(AudioSourceTest, DeactivatingDisablingOrDestroyingASourceStopsItsSounds) {
    enum class End { Deactivate, Disable, DestroyObject, DestroySource };
    for (End end : {End::Deactivate, End::Disable, End::DestroyObject, End::DestroySource}) {
        SCOPED_TRACE(static_cast<int>(end));
        AudioSource& source = MakeSource(&Song());
        // It plays the same clip from another object, so stopping sounds by clip instead of by
        // source would be noticed.
        AudioSource& bystander = MakeSource(&Song(), "Bystander");
        source.SetLoop(true);
        source.Play();
        source.PlayOneShot(Chime());
        bystander.Play();
        TakeEvents();

        // Taken before the switch because the source may be gone after it, while the cleanup below
        // still needs the object.
        SceneObject& owner = source.Owner();
        switch (end) {
            case End::Deactivate:
                owner.SetActive(false);
                break;
            case End::Disable:
                source.SetEnabled(false);
                break;
            case End::DestroyObject:
                Destroy(owner);
                break;
            case End::DestroySource:
                Destroy(source);
                break;
        }
        // The frame is stepped for all four endings, so the check doesn't depend on destruction
        // taking effect within the call.
        StepFrames(1);
        EXPECT_EQ(TakeEvents(), (Lines{"stopped Song", "stopped Chime"}));
        ASSERT_EQ(Audio().Sounds().size(), 1u) << "only the bystander plays on";
        EXPECT_TRUE(bystander.IsPlaying());
        Destroy(bystander.Owner());
        // After these two endings the object and its source still exist, so they are removed
        // before the next pass.
        if (end == End::Deactivate || end == End::Disable) {
            Destroy(owner);
        }
        StepFrames(1);
        // Clears the bystander's own stop from the record.
        TakeEvents();
    }
}

TEST_F(AudioSourceTest, InactiveSourceOrMissingClipPlaysNothingAndSaysWhy) {
    LogCapture log;
    AudioSource& silent = MakeSource(nullptr, "Mute");
    silent.Play();
    AudioSource& hidden = MakeSource(&Song(), "Hidden");
    hidden.Owner().SetActive(false);
    hidden.Play();
    hidden.PlayOneShot(Chime());

    EXPECT_TRUE(Audio().Sounds().empty());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Mute' has no clip to play"), 1);
    // Play and PlayOneShot each warn on the inactive object, which makes two.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Hidden' cannot play"), 2);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    AudioSource& source = MakeSource(&Song());
    source.Play();
    source.SetClip(&Song());  // the same clip: nothing changes
    EXPECT_TRUE(source.IsPlaying());
    source.SetClip(&Chime());
    EXPECT_FALSE(source.IsPlaying());
    // The new clip is set but not started, so no "played Chime" follows.
    EXPECT_EQ(TakeEvents(), (Lines{"played Song 1", "stopped Song"}));
}

TEST_F(AudioSourceTest, SoundsBeyondTheChannelCountAreDroppedWithOneWarning) {
    LogCapture log;
    AudioSource& source = MakeSource(nullptr);
    // Three sounds more than there are channels are asked for. They are refused without displacing
    // those playing, and the three refusals share one warning.
    for (int i = 0; i < AudioSystem::ChannelCount + 3; ++i) {
        source.PlayOneShot(Song());
    }
    EXPECT_EQ(Audio().Sounds().size(), static_cast<size_t>(AudioSystem::ChannelCount));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "dropped"), 1);

    // Stopping the source ends its one-shots too, which frees the channels they held.
    source.Stop();
    source.PlayOneShot(Chime());
    EXPECT_EQ(Audio().Sounds().size(), 1u) << "freed channels take new sounds";
}

TEST_F(AudioSourceTest, SceneNamesItsClipAndPlaysOnAwakeEachTimeItIsShown) {
    // Scenes are loaded by their place in this list: 0 is Cafe and 1 is Broken.
    UseContent({"Cafe", "Broken"});
    WriteContent("scenes/Cafe.json", R"({"objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "Pop", "loop": true,
                                          "volume": 0.4, "playOnAwake": true}]},
        {"name": "Shelf", "components": [{"type": "AudioSource", "clip": "Pop"}]}
    ]})");
    WriteContent("scenes/Broken.json", R"({"objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "Whistle"}]}
    ]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));

    AudioSource* radio = runtime->ActiveScene().FindByPath("Radio")->GetComponent<AudioSource>();
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Clip(), AudioClip::FindAsset("Pop"));
    EXPECT_TRUE(radio->Loop());
    EXPECT_FLOAT_EQ(radio->Volume(), 0.4f);
    EXPECT_TRUE(radio->IsPlaying());
    EXPECT_EQ(TakeEvents(), (Lines{"played Pop loop 0.4"})) << "the shelf waits to be played";
    // Hiding stops the sound, and showing the object again starts it afresh as a new play, not as
    // a resume.
    radio->Owner().SetActive(false);
    radio->Owner().SetActive(true);
    EXPECT_EQ(TakeEvents(), (Lines{"stopped Pop", "played Pop loop 0.4"}));

    LogCapture log;
    // A clip name that finds nothing is an error that fails the whole load, unlike a source with
    // no clip, which just warns when played.
    EXPECT_FALSE(runtime->LoadSceneNow(1));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no audio clip named 'Whistle'"), 1);
}

// The real device path, on SDL's dummy driver (no sound card needed).
TEST_F(AudioSourceTest, SdlMixerDevicePlaysPausesAndStops) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    // The old runtime goes first, then the backend is selected, then a new runtime is built to use
    // it. The driver variable must already be set by then.
    runtime.reset();
    AudioSystem::UseBackend(AudioBackendKind::SdlMixer);
    runtime = std::make_unique<Runtime>();
    ASSERT_EQ(Audio().Backend(), AudioBackendKind::SdlMixer);
    EXPECT_TRUE(Audio().Events().empty()) << "only the silent backend records";

    AudioSource& source = MakeSource(AudioClip::FindAsset("Kaching"));
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(Chime());  // mono: the device gets it doubled to stereo
    StepFrames(6);
    EXPECT_TRUE(source.IsPlaying());
    // Time still follows stepped frames with a real device, 6/60 = 0.1 s, so the check doesn't
    // depend on how fast the test runs.
    EXPECT_NEAR(source.Time(), 0.1f, 1e-4f);
    source.Pause();
    StepFrames(6);
    EXPECT_NEAR(source.Time(), 0.1f, 1e-4f);
    // The volume is changed while paused, so the call also has to work on a sound that is not
    // running.
    source.SetVolume(0.2f);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_TRUE(Audio().Sounds().empty());
}

TEST_F(AudioSourceTest, DeviceThatCannotOpenFallsBackToSilentWithOneWarning) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    runtime.reset();
    AudioSystem::UseBackend(AudioBackendKind::SdlMixer);
    // Capture starts before the runtime is built, since that is when the device fails to open and
    // the warning is logged.
    LogCapture log;
    runtime = std::make_unique<Runtime>();
    // SDL_mixer was asked for, but the service reports the backend it really uses.
    EXPECT_EQ(Audio().Backend(), AudioBackendKind::Silent);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "No sound"), 1);

    AudioSource& source = MakeSource(&Chime());
    source.Play();
    EXPECT_TRUE(source.IsPlaying()) << "the game goes on without sound";
}

}  // namespace
