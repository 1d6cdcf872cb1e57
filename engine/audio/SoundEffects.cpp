// The game's sound effects, each built from struck partials and filtered noise, so they read
// as coins, bubbles, paper, bins and floors rather than test tones. Private to engine/audio.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth_local.h"

namespace engine::synth {

namespace {

// Effects peak just under full scale; the game sets the mix with each source's volume.
const float EffectPeak = DecibelsToGain(-1.0f);

// One ringing mode of a struck object: frequency as a ratio of the strike's, its level and
// its decay time (seconds to fall to 1/e).
struct Partial {
    float ratio;
    float level;
    float decay;
};

// Adds a struck, ringing tone starting at `startSeconds`.
void AddStrike(std::vector<float>& out, float startSeconds, float frequency,
               std::initializer_list<Partial> partials, float level, float attack = 0.002f) {
    const size_t start = Frames(startSeconds);
    if (start >= out.size()) {
        return;
    }
    for (const Partial& partial : partials) {
        const float hz = frequency * partial.ratio;
        if (hz >= 0.45f * Rate) {
            continue;
        }
        const uint32_t step = PhaseStep(hz);
        const size_t length = std::min(out.size() - start, Frames(partial.decay * 8.0f));
        StrikeEnvelope envelope(attack, partial.decay);
        uint32_t phase = 0;
        for (size_t i = 0; i < length; ++i) {
            out[start + i] += level * partial.level * envelope.Next() * SineAt(phase);
            phase += step;
        }
    }
}

enum class NoiseShape { Low, Band, High };

// Adds a burst of filtered noise: `cutoff` and `resonance` shape it, `attack` and `decay`
// (seconds) its envelope.
void AddNoise(std::vector<float>& out, float startSeconds, NoiseShape shape, float cutoff,
              float resonance, float attack, float decay, float level, uint32_t seed) {
    const size_t start = Frames(startSeconds);
    if (start >= out.size()) {
        return;
    }
    Noise noise(seed);
    Svf filter(cutoff, resonance);
    StrikeEnvelope envelope(attack, decay);
    const size_t length = std::min(out.size() - start, Frames(decay * 8.0f + attack));
    for (size_t i = 0; i < length; ++i) {
        const Svf::Out filtered = filter.Process(noise.Next());
        const float value = shape == NoiseShape::Low    ? filtered.low
                            : shape == NoiseShape::Band ? filtered.band
                                                        : filtered.high;
        out[start + i] += level * envelope.Next() * value;
    }
}

// A tone whose pitch glides from `fromHz` down to `toHz` with time constant `glide`.
void AddDrop(std::vector<float>& out, float startSeconds, float fromHz, float toHz, float glide,
             float attack, float decay, float level, float secondHarmonic) {
    const size_t start = Frames(startSeconds);
    if (start >= out.size()) {
        return;
    }
    const size_t length = std::min(out.size() - start, Frames(decay * 8.0f + attack));
    StrikeEnvelope envelope(attack, decay);
    const float glideFactor = DecayFactor(glide);
    float excess = fromHz - toHz;
    uint32_t phase = 0;
    for (size_t i = 0; i < length; ++i) {
        const float tone = SineAt(phase) + secondHarmonic * SineAt(2u * phase);
        out[start + i] += level * envelope.Next() * tone;
        phase += PhaseStep(toHz + excess);
        excess *= glideFactor;
    }
}

Stereo FromMono(const std::vector<float>& mono) {
    Stereo sound(mono.size());
    sound.left = mono;
    sound.right = mono;
    return sound;
}

// ---- The effects ------------------------------------------------------------------------

// Two coins: a short "ti" and a ringing "ting" a fourth above, with a clink on each.
Stereo Money() {
    std::vector<float> mono(Frames(0.75f));
    const float first = MidiToHz(83.0f);   // B5
    const float second = MidiToHz(88.0f);  // E6
    AddStrike(mono, 0.0f, first,
              {{1.0f, 1.0f, 0.08f},
               {2.0f, 0.35f, 0.05f},
               {3.0f, 0.3f, 0.035f},
               {4.01f, 0.12f, 0.025f},
               {5.03f, 0.1f, 0.02f}},
              0.55f);
    AddStrike(mono, 0.075f, second,
              {{1.0f, 1.0f, 0.3f},
               {2.0f, 0.4f, 0.16f},
               {3.0f, 0.3f, 0.1f},
               {4.02f, 0.14f, 0.06f},
               {5.04f, 0.1f, 0.045f},
               {6.05f, 0.05f, 0.03f}},
              0.75f);
    // A slightly detuned twin beats slowly against the ring: the shimmer of real metal.
    AddStrike(mono, 0.075f, second * 1.003f, {{1.0f, 0.45f, 0.26f}}, 0.75f);
    AddStrike(mono, 0.075f, MidiToHz(107.0f), {{1.0f, 1.0f, 0.09f}}, 0.08f);  // B7 sparkle
    AddNoise(mono, 0.0f, NoiseShape::High, 6000.0f, 0.8f, 0.0003f, 0.003f, 0.35f, 11);
    AddNoise(mono, 0.075f, NoiseShape::High, 6000.0f, 0.8f, 0.0003f, 0.003f, 0.4f, 12);
    Stereo sound = FromMono(mono);
    FadeEnds(sound, 0.0f, 0.06f);
    return sound;
}

// A bubble: a soft sine whose pitch drops fast, then a smaller, higher one just after.
Stereo Pop() {
    std::vector<float> mono(Frames(0.14f));
    AddDrop(mono, 0.0f, 900.0f, 260.0f, 0.02f, 0.0015f, 0.03f, 1.0f, 0.2f);
    AddDrop(mono, 0.042f, 1300.0f, 520.0f, 0.012f, 0.0015f, 0.018f, 0.3f, 0.1f);
    AddNoise(mono, 0.0f, NoiseShape::Low, 2500.0f, 0.7f, 0.0005f, 0.003f, 0.25f, 21);
    Stereo sound = FromMono(mono);
    FadeEnds(sound, 0.0f, 0.02f);
    return sound;
}

// Paper and plastic: a hiss of band-passed noise under dozens of tiny crackles, each at its
// own pitch.
Stereo Trash() {
    const float length = 0.45f;
    std::vector<float> mono(Frames(length));
    Noise noise(31);
    Noise hiss(32);
    Svf body(3000.0f, 0.8f);
    OnePole rumble(500.0f);
    // Crackles: start, level, decay and pitch, denser in the middle of the gesture.
    struct Crackle {
        size_t start;
        float level, decay, hz;
    };
    std::vector<Crackle> crackles;
    Noise chooser(33);
    for (int i = 0; i < 70; ++i) {
        const float u = chooser.Range(0.0f, 1.0f);
        const float at = 0.01f + 0.34f * u * u * (3.0f - 2.0f * u);
        crackles.push_back({Frames(at), chooser.Range(0.3f, 1.0f), chooser.Range(0.001f, 0.004f),
                            chooser.Range(1800.0f, 6500.0f)});
    }
    std::sort(crackles.begin(), crackles.end(),
              [](const Crackle& a, const Crackle& b) { return a.start < b.start; });
    Svf crackleFilter(4000.0f, 1.6f);
    size_t next = 0;
    float crackleLevel = 0.0f, crackleDecay = 0.002f;
    size_t crackleStart = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        const float t = Seconds(i);
        while (next < crackles.size() && crackles[next].start <= i) {
            crackleLevel = crackles[next].level;
            crackleDecay = crackles[next].decay;
            crackleStart = crackles[next].start;
            crackleFilter.Set(crackles[next].hz, 1.6f);
            ++next;
        }
        const float gesture =
            std::min(t / 0.015f, 1.0f) * (t < 0.2f ? 1.0f : std::exp(-(t - 0.2f) / 0.06f));
        const float crackle = crackleLevel * std::exp(-Seconds(i - crackleStart) / crackleDecay);
        const float hissy = body.Process(hiss.Next()).band * 0.35f;
        const float crackly = crackleFilter.Process(noise.Next()).band * crackle * 1.6f;
        mono[i] = rumble.High((hissy + crackly) * gesture);
    }
    Stereo sound = FromMono(mono);
    FadeEnds(sound, 0.002f, 0.04f);
    return sound;
}

// Something dropped into a bin: a dull low thud, then the lid rattling a few times.
Stereo Bin() {
    std::vector<float> mono(Frames(0.5f));
    AddDrop(mono, 0.0f, 120.0f, 48.0f, 0.025f, 0.003f, 0.08f, 1.0f, 0.15f);
    AddNoise(mono, 0.0f, NoiseShape::Low, 350.0f, 0.7f, 0.001f, 0.03f, 2.5f, 41);
    const float rattleTimes[] = {0.05f, 0.1f, 0.142f, 0.178f, 0.208f};
    const float rattleLevels[] = {0.3f, 0.22f, 0.15f, 0.1f, 0.06f};
    Noise detune(42);
    for (int i = 0; i < 5; ++i) {
        const float hz = 1730.0f * detune.Range(0.97f, 1.03f);
        AddStrike(mono, rattleTimes[i], hz,
                  {{1.0f, 1.0f, 0.02f}, {1.58f, 0.7f, 0.014f}, {2.37f, 0.45f, 0.01f}},
                  rattleLevels[i], 0.0008f);
        AddNoise(mono, rattleTimes[i], NoiseShape::High, 2500.0f, 0.7f, 0.0003f, 0.002f,
                 rattleLevels[i] * 0.6f, 43 + static_cast<uint32_t>(i));
    }
    Stereo sound = FromMono(mono);
    FadeEnds(sound, 0.0f, 0.05f);
    return sound;
}

// A rising arpeggio of bells sweeping left to right, with sparkles and a soft chord swelling
// underneath.
Stereo Magical() {
    const float length = 1.5f;
    Stereo sound(Frames(length));
    const float notes[] = {79.0f, 84.0f, 88.0f, 91.0f, 96.0f, 100.0f, 103.0f, 108.0f};
    for (int i = 0; i < 8; ++i) {
        const auto order = static_cast<float>(i);
        const float hz = MidiToHz(notes[i]);
        std::vector<float> bell(Frames(0.95f));
        const uint32_t step = PhaseStep(hz);
        StrikeEnvelope body(0.003f, 0.35f), octave(0.003f, 0.12f);
        const float indexFactor = DecayFactor(0.15f);
        float index = 1.1f;
        uint32_t phase = 0;
        for (size_t j = 0; j < bell.size(); ++j) {
            const float fm = SineAt(phase + CyclesToPhase(index / TwoPi * SineAt(2u * phase)));
            bell[j] = body.Next() * fm + 0.2f * octave.Next() * SineAt(2u * phase);
            index *= indexFactor;
            phase += step;
        }
        Mix(sound, bell, Frames(0.075f * order), 0.5f, -0.6f + 1.2f * order / 7.0f, false);
    }
    Noise sparkle(51);
    for (int i = 0; i < 44; ++i) {
        const float u = sparkle.Range(0.0f, 1.0f);
        const float at = 0.05f + 1.1f * std::sqrt(u);
        const float hz = sparkle.Range(4000.0f, 9000.0f);
        const float decay = sparkle.Range(0.025f, 0.06f);
        std::vector<float> glint(Frames(decay * 6.0f));
        AddStrike(glint, 0.0f, hz, {{1.0f, 1.0f, decay}}, sparkle.Range(0.05f, 0.12f));
        Mix(sound, glint, Frames(at), 1.0f, sparkle.Range(-0.8f, 0.8f), false);
    }
    // The chord (C E G C) swells to its fullest halfway through, detuned a little per side.
    const float swell = 1.45f;
    for (float midi : {72.0f, 76.0f, 79.0f, 84.0f}) {
        for (float side : {-1.0f, 1.0f}) {
            const float hz = MidiToHz(midi) * (1.0f + 0.002f * side);
            std::vector<float> tone(Frames(swell));
            const uint32_t step = PhaseStep(hz);
            uint32_t phase = 0;
            for (size_t j = 0; j < tone.size(); ++j) {
                const float shape = SineAt(CyclesToPhase(0.5f * Seconds(j) / swell));
                tone[j] = shape * shape * (SineAt(phase) + 0.3f * SineAt(2u * phase));
                phase += step;
            }
            Mix(sound, tone, 0, 0.06f, 0.5f * side, false);
        }
    }
    // A breathy whoosh rising with the arpeggio.
    std::vector<float> whoosh(Frames(0.9f));
    Noise air(52);
    Svf sweep(800.0f, 2.0f);
    for (size_t j = 0; j < whoosh.size(); ++j) {
        const float t = Seconds(j);
        sweep.Set(800.0f * std::pow(9.0f, std::min(t / 0.7f, 1.0f)), 2.0f);
        const float shape = std::sin(Pi * t / 0.9f);
        whoosh[j] = shape * shape * sweep.Process(air.Next()).band;
    }
    Mix(sound, whoosh, 0, 0.25f, 0.0f, false);
    FadeEnds(sound, 0.0f, 0.25f);
    return sound;
}

// A cash register: the key's click, the drawer's clunk, then the bright bell.
Stereo Kaching() {
    std::vector<float> mono(Frames(0.95f));
    AddNoise(mono, 0.0f, NoiseShape::High, 3000.0f, 0.7f, 0.0003f, 0.0025f, 0.8f, 61);
    AddStrike(mono, 0.0f, 420.0f,
              {{1.0f, 1.0f, 0.02f}, {2.69f, 0.6f, 0.012f}, {5.48f, 0.3f, 0.006f}}, 0.5f, 0.0005f);
    AddNoise(mono, 0.05f, NoiseShape::Low, 1200.0f, 0.7f, 0.0005f, 0.012f, 1.6f, 62);
    AddStrike(mono, 0.05f, 260.0f, {{1.0f, 1.0f, 0.03f}, {3.0f, 0.6f, 0.015f}}, 0.5f, 0.001f);
    const float bell = MidiToHz(96.0f);  // C7
    const float ching = 0.11f;
    AddStrike(mono, ching, bell,
              {{1.0f, 1.0f, 0.45f},
               {2.0f, 0.2f, 0.2f},
               {2.76f, 0.45f, 0.22f},
               {5.4f, 0.25f, 0.1f},
               {8.93f, 0.1f, 0.05f}},
              0.8f);
    AddStrike(mono, ching, bell * 1.004f, {{1.0f, 1.0f, 0.4f}, {2.76f, 0.4f, 0.2f}}, 0.45f);
    // The clapper bounces on the bell twice more.
    AddStrike(mono, ching + 0.026f, bell, {{1.0f, 1.0f, 0.3f}, {2.76f, 0.5f, 0.15f}}, 0.22f);
    AddStrike(mono, ching + 0.05f, bell, {{1.0f, 1.0f, 0.3f}, {2.76f, 0.5f, 0.15f}}, 0.1f);
    AddNoise(mono, ching, NoiseShape::High, 7000.0f, 0.7f, 0.0003f, 0.002f, 0.3f, 63);
    Stereo sound = FromMono(mono);
    FadeEnds(sound, 0.0f, 0.06f);
    return sound;
}

// A step on a wooden floor: heel (a low thump, a band of noise, the board's knock), then the
// softer toe. The three variants differ in weight, pitch and timing.
struct Step {
    float thumpHz;
    float scuffHz;
    float toeDelay;  // seconds after the heel
    float toeLevel;
    float boardHz;
    uint32_t seed;
};

Stereo Footstep(const Step& step) {
    std::vector<float> mono(Frames(0.15f));
    AddDrop(mono, 0.0f, step.thumpHz * 1.5f, step.thumpHz, 0.012f, 0.002f, 0.028f, 0.7f, 0.1f);
    AddNoise(mono, 0.0f, NoiseShape::Band, step.scuffHz, 1.1f, 0.0008f, 0.016f, 2.2f, step.seed);
    AddNoise(mono, 0.0f, NoiseShape::High, 4000.0f, 0.7f, 0.0002f, 0.0015f, 0.25f, step.seed + 1);
    AddStrike(mono, 0.0f, step.boardHz, {{1.0f, 1.0f, 0.025f}, {2.3f, 0.4f, 0.012f}}, 0.25f,
              0.001f);
    AddNoise(mono, step.toeDelay, NoiseShape::Band, step.scuffHz * 1.35f, 1.1f, 0.0008f, 0.012f,
             2.2f * step.toeLevel, step.seed + 2);
    AddStrike(mono, step.toeDelay, step.boardHz * 1.2f, {{1.0f, 1.0f, 0.02f}},
              0.25f * step.toeLevel, 0.001f);
    Stereo sound = FromMono(mono);
    FadeEnds(sound, 0.0f, 0.015f);
    return sound;
}

struct Recipe {
    const char* name;
    std::function<Stereo()> make;
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"Money", Money},
        {"Pop", Pop},
        {"Trash", Trash},
        {"Bin", Bin},
        {"Magical", Magical},
        {"Kaching", Kaching},
        {"Footstep1",
         [] {
             return Footstep({90.0f, 950.0f, 0.034f, 0.45f, 420.0f, 101});
         }},
        {"Footstep2",
         [] {
             return Footstep({100.0f, 1150.0f, 0.028f, 0.35f, 470.0f, 202});
         }},
        {"Footstep3",
         [] {
             return Footstep({82.0f, 820.0f, 0.04f, 0.5f, 390.0f, 303});
         }},
    };
    return recipes;
}

}  // namespace

std::unique_ptr<AudioClip> MakeEffect(const std::string& name) {
    for (const Recipe& recipe : Recipes()) {
        if (name == recipe.name) {
            Stereo sound = recipe.make();
            Normalize(sound, EffectPeak);
            return MakeClip(name, sound);
        }
    }
    return nullptr;
}

const std::vector<std::string>& EffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Recipe& recipe : Recipes()) {
            all.emplace_back(recipe.name);
        }
        return all;
    }();
    return names;
}

}  // namespace engine::synth
