// Building blocks of the sound synthesis behind the built-in clips: oscillators, noise,
// envelopes, filters, stereo buffers and the finishing steps (normalising, 16-bit samples).
// Private to engine/audio.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

namespace synth {

inline constexpr int Rate = 44100;  // frames per second
inline constexpr float Pi = 3.14159265358979f;
inline constexpr float TwoPi = 2.0f * Pi;

// Oscillator phases are 32-bit fractions of a turn (2^32 = one cycle): they wrap for free,
// integer multiples give exact harmonics, and the table lookup needs no floor. Tens of
// millions of oscillator steps go into each tune, so this is the hot path.
inline uint32_t PhaseStep(float hz) {
    // Through int64 so any frequency wraps modulo the rate instead of overflowing the cast.
    return static_cast<uint32_t>(
        static_cast<int64_t>(static_cast<double>(hz) / Rate * 4294967296.0));
}
// Phase offset of `cycles` turns (negative ones wrap round).
inline uint32_t CyclesToPhase(float cycles) {
    return static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(cycles) * 4294967296.0));
}
namespace detail {
inline constexpr int TableBits = 12;
inline constexpr int TableSize = 1 << TableBits;
inline constexpr int FractionBits = 32 - TableBits;
// One cycle plus a guard entry, so interpolation never wraps inside the lookup.
using Table = std::array<float, TableSize + 1>;
Table MakeSineTable();
Table MakeSoftSawTable();
inline float Lookup(const Table& table, uint32_t phase) {
    const uint32_t index = phase >> FractionBits;
    const float fraction =
        static_cast<float>(phase & ((1u << FractionBits) - 1)) * (1.0f / (1u << FractionBits));
    return table[index] + (table[index + 1] - table[index]) * fraction;
}
}  // namespace detail

inline float SineAt(uint32_t phase) {
    static const detail::Table table = detail::MakeSineTable();
    return detail::Lookup(table, phase);
}
// A band-limited soft sawtooth (ten harmonics, rolled off), for pads.
inline float SoftSawAt(uint32_t phase) {
    static const detail::Table table = detail::MakeSoftSawTable();
    return detail::Lookup(table, phase);
}
// Per-frame factor of an exponential decay falling to 1/e in `seconds`.
inline float DecayFactor(float seconds) {
    return std::exp(-1.0f / (seconds * Rate));
}
// tanh-like soft saturation, cheap and exact enough for |x| < 3.
inline float SoftClip(float x) {
    const float clamped = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    return clamped * (27.0f + clamped * clamped) / (27.0f + 9.0f * clamped * clamped);
}

inline float MidiToHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}
inline float DecibelsToGain(float decibels) {
    return std::pow(10.0f, decibels / 20.0f);
}
inline float Seconds(size_t frame) {
    return static_cast<float>(frame) / Rate;
}
inline size_t Frames(float seconds) {
    return static_cast<size_t>(std::lround(seconds * Rate));
}

// A struck envelope stepped frame by frame: a linear rise over `attack` seconds, then an
// exponential fall to 1/e every `decay` seconds (counted from the strike).
class StrikeEnvelope {
public:
    StrikeEnvelope(float attack, float decay)
        : riseStep(attack > 0.0f ? 1.0f / (attack * Rate) : 1.0f), factor(DecayFactor(decay)) {}
    float Next() {
        const float value = (rise < 1.0f ? rise : 1.0f) * fall;
        rise += riseStep;
        fall *= factor;
        return value;
    }

private:
    float rise = 0.0f;
    float riseStep;
    float fall = 1.0f;
    float factor;
};

// White noise in [-1, 1) from a seeded xorshift generator: every render is the same, and the
// game's shared random stream is left alone.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed == 0 ? 0x9e3779b9u : seed) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    float Range(float low, float high) { return low + (high - low) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t state;
};

// One-pole low-pass; High() of the same filter is the matching high-pass.
class OnePole {
public:
    explicit OnePole(float cutoffHz) { SetCutoff(cutoffHz); }
    void SetCutoff(float cutoffHz) { coefficient = 1.0f - std::exp(-TwoPi * cutoffHz / Rate); }
    float Low(float x) {
        state += coefficient * (x - state);
        return state;
    }
    float High(float x) { return x - Low(x); }

private:
    float coefficient = 0.0f;
    float state = 0.0f;
};

// State-variable filter (trapezoidal form): stable at any cutoff, with low, band and high
// outputs from one step. `resonance` is Q: 0.5 is gentle, 5 rings.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    Svf(float cutoffHz, float resonance) { Set(cutoffHz, resonance); }
    void Set(float cutoffHz, float resonance);
    Out Process(float x);

private:
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
};

// Two channels of float samples, full scale at 1.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t FrameCount() const { return left.size(); }
};

// Constant-power pan: -1 left, 0 centre, 1 right.
struct Pan {
    float left, right;
    explicit Pan(float position);
};

// Adds `mono` into `out` at frame `at`; what runs past the end is dropped (effects) or wraps
// to the start (`wrap`, music loops: a note ringing over the loop point continues there).
void Mix(Stereo& out, const std::vector<float>& mono, size_t at, float gain, float pan, bool wrap);
// Scales so the loudest sample sits at `peak` (full scale 1).
void Normalize(Stereo& sound, float peak);
// Short fades at both ends, so an effect starts and ends on silence.
void FadeEnds(Stereo& sound, float fadeInSeconds, float fadeOutSeconds);
// Runs a stateful effect over a loop as if it had been playing for ever: the loop's last
// `primeSeconds` go through first (longer than the effect's memory, so its echoes and filter
// state are those of the loop's end), then the whole loop, so the join stays seamless.
template <class Processor>
void ProcessLooped(Stereo& loop, Processor& processor, float primeSeconds) {
    const size_t count = loop.FrameCount();
    const size_t prime = std::min(Frames(primeSeconds), count);
    float ignoredLeft = 0.0f, ignoredRight = 0.0f;
    for (size_t i = count - prime; i < count; ++i) {
        processor.Process(loop.left[i], loop.right[i], ignoredLeft, ignoredRight);
    }
    for (size_t i = 0; i < count; ++i) {
        processor.Process(loop.left[i], loop.right[i], loop.left[i], loop.right[i]);
    }
}

// A small stereo room (parallel damped combs into all-passes, after Schroeder and Moorer),
// mixed in at `wet`.
class Room {
public:
    Room(float size, float damping, float wet);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    void Process(float inLeft, float inRight, float& outLeft, float& outRight);

private:
    struct Channel;
    std::unique_ptr<Channel> left, right;
    float wet;
    float feedback = 0.84f;
    float damping = 0.2f;
};

// The finished clip: 16-bit stereo, interleaved.
std::unique_ptr<AudioClip> MakeClip(const std::string& name, const Stereo& sound);

// Every built-in clip by name, made on demand; nullptr for a name it does not know.
std::unique_ptr<AudioClip> MakeEffect(const std::string& name);
// A music loop takes a while to make: `cancel`, when given and set, gives up early (nullptr).
std::unique_ptr<AudioClip> MakeMusic(const std::string& name,
                                     const std::atomic<bool>* cancel = nullptr);
const std::vector<std::string>& EffectNames();
const std::vector<std::string>& MusicNames();

}  // namespace synth
}  // namespace engine
