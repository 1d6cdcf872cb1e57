// The built-in clips: every name the game uses exists, has a sensible length and level, and
// the music loops join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth_local.h"

using namespace engine;

namespace {

struct Levels {
    double peak;  // full scale 1
    double rms;
};

Levels Measure(const AudioClip& clip) {
    double peak = 0.0, squares = 0.0;
    for (int16_t sample : clip.Samples()) {
        const double value = std::abs(sample / 32768.0);
        peak = std::max(peak, value);
        squares += value * value;
    }
    const auto count = static_cast<double>(std::max<size_t>(clip.Samples().size(), 1));
    return {peak, std::sqrt(squares / count)};
}

double Decibels(double level) {
    return 20.0 * std::log10(level);
}

// The sample of `channel` at `frame`, full scale 1.
double At(const AudioClip& clip, size_t frame, int channel) {
    return clip.Samples()[frame * clip.Channels() + channel] / 32768.0;
}

// Bars of 4/4 at a whole tempo between 90 and 120 bpm that fill the clip exactly; 0 if none.
int WholeBars(const AudioClip& clip) {
    for (int bpm = 90; bpm <= 120; ++bpm) {
        const long barFrames = 4L * 60 * AudioClip::SampleRate / bpm;
        if (4L * 60 * AudioClip::SampleRate % bpm == 0 &&
            static_cast<long>(clip.FrameCount()) % barFrames == 0) {
            return static_cast<int>(static_cast<long>(clip.FrameCount()) / barFrames);
        }
    }
    return 0;
}

const std::vector<std::string> Effects = {
    "Money", "Pop", "Trash", "Bin", "Magical", "Kaching", "Footstep1", "Footstep2", "Footstep3"};
const std::vector<std::string> Music = {"MusicLoading", "MusicRestaurant01", "MusicRestaurant02",
                                        "MusicRestaurant03"};

TEST(AudioClipTest, EveryEffectIsShortLoudEnoughAndNeverClips) {
    for (const std::string& name : Effects) {
        SCOPED_TRACE(name);
        const AudioClip* clip = AudioClip::FindAsset(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), name);
        EXPECT_GT(clip->Length(), 0.05f);
        EXPECT_LT(clip->Length(), 3.0f);
        const Levels levels = Measure(*clip);
        EXPECT_LT(levels.peak, 32767.0 / 32768.0) << "touches full scale";
        EXPECT_NEAR(Decibels(levels.peak), -1.0, 0.5) << "peaks are normalised";
        EXPECT_GT(Decibels(levels.rms), -30.0) << "nearly silent";
        // Starts and ends on silence: no click when it begins or is cut at its end.
        for (int channel = 0; channel < clip->Channels(); ++channel) {
            EXPECT_LT(std::abs(At(*clip, 0, channel)), 0.01);
            EXPECT_LT(std::abs(At(*clip, clip->FrameCount() - 1, channel)), 0.01);
        }
    }
    EXPECT_NE(AudioClip::FindAsset("Footstep1")->Samples(),
              AudioClip::FindAsset("Footstep2")->Samples());
    EXPECT_NE(AudioClip::FindAsset("Footstep2")->Samples(),
              AudioClip::FindAsset("Footstep3")->Samples());
}

TEST(AudioClipTest, EveryMusicLoopIsWholeBarsQuieterThanEffectsAndJoinsSeamlessly) {
    for (const std::string& name : Music) {
        SCOPED_TRACE(name);
        const AudioClip* clip = AudioClip::FindAsset(name);
        ASSERT_NE(clip, nullptr);
        const int bars = WholeBars(*clip);
        EXPECT_GE(bars, 8) << clip->FrameCount() << " frames are not 8 to 16 whole bars";
        EXPECT_LE(bars, 16);
        const Levels levels = Measure(*clip);
        EXPECT_NEAR(Decibels(levels.peak), -6.0, 1.0);
        EXPECT_GT(Decibels(levels.rms), -30.0);

        // Across the loop point the wave must go on as it does everywhere else: compare the
        // jump and the change of slope there with the typical step between frames.
        const size_t last = clip->FrameCount() - 1;
        for (int channel = 0; channel < clip->Channels(); ++channel) {
            double meanStep = 0.0;
            for (size_t frame = 1; frame <= last; ++frame) {
                meanStep += std::abs(At(*clip, frame, channel) - At(*clip, frame - 1, channel));
            }
            meanStep /= static_cast<double>(last);
            ASSERT_GT(meanStep, 0.0);
            const double jump = std::abs(At(*clip, 0, channel) - At(*clip, last, channel));
            const double slopeAtEnd = At(*clip, last, channel) - At(*clip, last - 1, channel);
            const double slopeAtStart = At(*clip, 1, channel) - At(*clip, 0, channel);
            EXPECT_LT(jump, 2.5 * meanStep) << "channel " << channel;
            EXPECT_LT(std::abs(slopeAtStart - slopeAtEnd), 2.5 * meanStep) << "channel " << channel;
        }
    }
}

TEST(AudioClipTest, ClipsAreMadeOnceAndUnknownNamesFindNothing) {
    EXPECT_EQ(AudioClip::FindAsset("Pop"), AudioClip::FindAsset("Pop"));
    EXPECT_EQ(AudioClip::FindAsset("Whistle"), nullptr);
    EXPECT_EQ(AudioClip::FindAsset(""), nullptr);
    EXPECT_EQ(AudioClip::FindAsset("pop"), nullptr) << "names are case-sensitive";
}

// Each test runs in a process of its own, so the process-wide clip cache starts empty here.
TEST(AudioClipTest, LoopsMadeInTheBackgroundAreTheLoopsMadeOnDemand) {
    BackgroundMusicMaker maker;
    const std::vector<std::string>& names = synth::MusicNames();
    ASSERT_GE(names.size(), 2u);
    // The last one is the worker's last: asked for first, it is made here, beside the worker.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const AudioClip* clip = AudioClip::FindAsset(*name);
        ASSERT_NE(clip, nullptr) << *name;
        EXPECT_EQ(clip->Samples(), synth::MakeMusic(*name)->Samples()) << *name;
        EXPECT_EQ(AudioClip::FindAsset(*name), clip) << "made once: " << *name;
    }
}

TEST(AudioClipTest, AMakerStoppedMidLoopLeavesLoopsToBeMadeOnDemand) {
    { BackgroundMusicMaker maker; }  // stops the worker in its first loop
    EXPECT_EQ(BackgroundMusicMaker::Active(), nullptr);
    const std::string& first = synth::MusicNames().front();
    const AudioClip* clip = AudioClip::FindAsset(first);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), synth::MakeMusic(first)->Samples());
}

}  // namespace
