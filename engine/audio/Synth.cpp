// Oscillator tables, filters, the room, mixing and the conversion to a clip.
#include <algorithm>
#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth_local.h"

namespace engine::synth {

namespace detail {

// The loop includes i == TableSize, so Table needs TableSize + 1 entries; the last one closes the
// cycle at about 0, the value of entry 0.
Table MakeSineTable() {
    Table built{};
    for (int i = 0; i <= TableSize; ++i) {
        built[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / TableSize));
    }
    return built;
}

// One saw cycle summed from ten sine harmonics, then scaled so its largest magnitude is 1. The
// rolloff softens the usual 1/n levels: harmonic 5 drops from 0.2 to 0.1, harmonic 10 from 0.1 to
// 0.02.
Table MakeSoftSawTable() {
    Table built{};
    float peak = 0.0f;
    for (int i = 0; i <= TableSize; ++i) {
        double sum = 0.0;
        for (int harmonic = 1; harmonic <= 10; ++harmonic) {
            const double rolloff = 1.0 / (1.0 + (harmonic / 5.0) * (harmonic / 5.0));
            sum += std::sin(2.0 * 3.14159265358979323846 * harmonic * i / TableSize) / harmonic *
                   rolloff;
        }
        built[i] = static_cast<float>(sum);
        peak = std::max(peak, std::abs(built[i]));
    }
    for (float& value : built) {
        value /= peak;
    }
    return built;
}

}  // namespace detail

// Recomputes the coefficients but leaves ic1 and ic2 alone, so a cutoff can be swept while a sound
// runs. The upper clamp keeps the tangent's argument below Pi / 2, where it would blow up; the
// resonance floor keeps k finite, at most 10.
void Svf::Set(float cutoffHz, float resonance) {
    const float cutoff = std::clamp(cutoffHz, 10.0f, 0.45f * Rate);
    g = std::tan(Pi * cutoff / Rate);
    k = 1.0f / std::max(resonance, 0.1f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

// Advances the filter by one sample; ic1 and ic2 carry its state, so samples must arrive in order.
// The high output is what remains of x after the low part and k times the band, and at the cutoff
// the band's gain is 1 / k.
Svf::Out Svf::Process(float x) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
}

Pan::Pan(float position) {
    // Maps -1..1 onto 0..Pi/2, so the squared gains always sum to 2. Hard left gives about 1.414
    // and 0, which can lift a full-scale source above 1.
    const float angle = (std::clamp(position, -1.0f, 1.0f) + 1.0f) * Pi * 0.25f;
    // Centre keeps unit gain on both sides rather than -3 dB, so pans don't change loudness.
    left = std::cos(angle) * 1.41421356f;
    right = std::sin(angle) * 1.41421356f;
}

void Mix(Stereo& out, const std::vector<float>& mono, size_t at, float gain, float pan, bool wrap) {
    const size_t count = out.FrameCount();
    // An empty buffer must leave here, before the modulo below would divide by zero.
    if (count == 0 || (!wrap && at >= count)) {
        return;
    }
    const Pan sides(pan);
    const float leftGain = gain * sides.left;
    const float rightGain = gain * sides.right;
    // Straight runs up to the end of the buffer, then from its start again: no per-sample wrap
    // test, so the compiler can vectorise the adds.
    size_t index = at % count;
    // With 100 frames, `at` 90 and 30 samples, the first run fills 90..99; with wrap the second
    // fills 0..19, without it those 20 samples are dropped.
    size_t done = 0;
    while (done < mono.size()) {
        const size_t run = std::min(mono.size() - done, count - index);
        float* left = out.left.data() + index;
        float* right = out.right.data() + index;
        const float* source = mono.data() + done;
        for (size_t i = 0; i < run; ++i) {
            left[i] += source[i] * leftGain;
            right[i] += source[i] * rightGain;
        }
        done += run;
        index = 0;
        if (!wrap) {
            return;
        }
    }
}

// One scale serves both channels, which preserves the stereo balance. Quiet sounds are raised as
// well as loud ones lowered; silence returns early to avoid dividing by zero.
void Normalize(Stereo& sound, float peak) {
    float loudest = 0.0f;
    for (size_t i = 0; i < sound.FrameCount(); ++i) {
        loudest = std::max({loudest, std::abs(sound.left[i]), std::abs(sound.right[i])});
    }
    if (loudest <= 0.0f) {
        return;
    }
    const float scale = peak / loudest;
    for (size_t i = 0; i < sound.FrameCount(); ++i) {
        sound.left[i] *= scale;
        sound.right[i] *= scale;
    }
}

// Each fade is cut to the sound's length, and where the two overlap their gains multiply. A fade
// of zero frames skips its loop, so neither division sees a zero length.
void FadeEnds(Stereo& sound, float fadeInSeconds, float fadeOutSeconds) {
    const size_t count = sound.FrameCount();
    const size_t fadeIn = std::min(Frames(fadeInSeconds), count);
    const size_t fadeOut = std::min(Frames(fadeOutSeconds), count);
    for (size_t i = 0; i < fadeIn; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(fadeIn);
        sound.left[i] *= gain;
        sound.right[i] *= gain;
    }
    for (size_t i = 0; i < fadeOut; ++i) {
        // Raised cosine to exactly zero on the last sample.
        const float x = static_cast<float>(i + 1) / static_cast<float>(fadeOut);
        const float gain = 0.5f + 0.5f * std::cos(Pi * x);
        sound.left[count - fadeOut + i] *= gain;
        sound.right[count - fadeOut + i] *= gain;
    }
}

// ---- Room -------------------------------------------------------------------------------

struct Room::Channel {
    // A delay line feeding back into itself; `store` is the state of the low-pass inside that
    // loop.
    struct Comb {
        std::vector<float> buffer;
        size_t index = 0;
        float store = 0.0f;
    };
    struct AllPass {
        std::vector<float> buffer;
        size_t index = 0;
    };
    std::array<Comb, 4> combs;
    std::array<AllPass, 2> allPasses;

    // `spread` lengthens every delay line by the same number of samples, so two channels given the
    // same input produce different echoes.
    explicit Channel(int spread) {
        static constexpr std::array<int, 4> CombLengths{1116, 1277, 1422, 1557};
        static constexpr std::array<int, 2> AllPassLengths{556, 341};
        for (size_t i = 0; i < combs.size(); ++i) {
            combs[i].buffer.assign(CombLengths[i] + spread, 0.0f);
        }
        for (size_t i = 0; i < allPasses.size(); ++i) {
            allPasses[i].buffer.assign(AllPassLengths[i] + spread, 0.0f);
        }
    }

    // The four combs run side by side and are summed, then the all-passes follow in series to
    // thicken the echoes.
    float Process(float input, float feedback, float damping) {
        float sum = 0.0f;
        for (Comb& comb : combs) {
            // Read before the slot is overwritten, which makes the delay exactly the buffer's
            // length.
            const float out = comb.buffer[comb.index];
            // Higher damping keeps more of the old value, so treble fades faster than bass on each
            // trip round the loop.
            comb.store = out * (1.0f - damping) + comb.store * damping;
            comb.buffer[comb.index] = input + comb.store * feedback;
            if (++comb.index == comb.buffer.size()) {
                comb.index = 0;
            }
            sum += out;
        }
        for (AllPass& pass : allPasses) {
            const float delayed = pass.buffer[pass.index];
            pass.buffer[pass.index] = sum + delayed * 0.5f;
            if (++pass.index == pass.buffer.size()) {
                pass.index = 0;
            }
            sum = delayed - sum;
        }
        return sum;
    }
};

Room::Room(float size, float damping, float wet)
    : left(std::make_unique<Channel>(0)), right(std::make_unique<Channel>(23)), wet(wet) {
    // Feedback spans 0.7 to 0.98 (size 0.5 gives 0.84); staying below 1 is what makes the tail die
    // away.
    feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    this->damping = std::clamp(damping, 0.0f, 1.0f) * 0.4f;
}

// Defined here because destroying the unique_ptr members needs the complete Channel type.
Room::~Room() = default;

// Both sides get the same mono input, scaled down because the combs build level up; the dry signal
// passes at full gain. The tail lives in the channels, so feeding zeros after a sound rings it
// out.
void Room::Process(float inLeft, float inRight, float& outLeft, float& outRight) {
    const float input = (inLeft + inRight) * 0.03f;
    outLeft = inLeft + wet * left->Process(input, feedback, damping);
    outRight = inRight + wet * right->Process(input, feedback, damping);
}

// ---- Clips ------------------------------------------------------------------------------

std::unique_ptr<AudioClip> MakeClip(const std::string& name, const Stereo& sound) {
    // The cast truncates toward zero, so half a step is added away from zero first: 0.5 becomes
    // 16383.5, then 16384. Clamping beforehand keeps the result within ±32767.
    auto toSample = [](float value) {
        const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
        return static_cast<int16_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
    };
    std::vector<int16_t> samples(sound.FrameCount() * 2);
    for (size_t i = 0; i < sound.FrameCount(); ++i) {
        samples[2 * i] = toSample(sound.left[i]);
        samples[2 * i + 1] = toSample(sound.right[i]);
    }
    return std::make_unique<AudioClip>(name, 2, std::move(samples));
}

}  // namespace engine::synth
