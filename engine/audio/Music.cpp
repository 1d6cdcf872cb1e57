// The music sequencer: text notation, chords, the instruments and the looped render.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "engine/audio/Music_local.h"
#include "engine/core/Log.h"

namespace engine::synth {

namespace {

// ---- Notation ---------------------------------------------------------------------------

// "C#5" -> 73; -1 when it is not a pitch. `octave` false reads a bare pitch class ("F#").
int ParsePitch(const std::string& text, size_t& at, bool octave) {
    // Semitones above C, indexed by letter from A, so A is 9 and C is 0. For "C#5" the code takes
    // 0, adds 1 for the sharp and 12 * 6 for the octave, giving 73.
    static constexpr int Letters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (at >= text.size() || text[at] < 'A' || text[at] > 'G') {
        return -1;
    }
    int pitch = Letters[text[at] - 'A'];
    ++at;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        pitch += text[at] == '#' ? 1 : -1;
        ++at;
    }
    // A flat or sharp can step outside the octave: "Cb" gives -1, which wraps to 11, and "B#"
    // gives 12, which wraps to 0.
    if (!octave) {
        return (pitch + 12) % 12;
    }
    // One octave digit is read. In "C10" the "0" stays unread, which Melody notices because `at`
    // stops short of the end. On this failure `at` has already moved past the letter and
    // accidental.
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) {
        return -1;
    }
    const int number = text[at] - '0';
    ++at;
    return pitch + 12 * (number + 1);
}

// Only logs. Callers follow it by returning an empty list, so one bad token drops the whole text,
// not just that note or chord.
void Malformed(const std::string& what, const std::string& text) {
    Log::Error("Music notation error (" + what + ") in \"" + text +
               "\": fix the score in engine/audio.");
}

// A chord type: the text after the root name, and its tones in semitones above the root, with the
// root's own 0 first.
struct Quality {
    const char* suffix;
    std::vector<int> intervals;
};

const std::vector<Quality>& Qualities() {
    // Longest suffixes first, so "maj7" is not read as "m" + "aj7".
    static const std::vector<Quality> qualities = {
        {"7sus4", {0, 5, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"add9", {0, 4, 7, 14}},
        {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},     {"m7", {0, 3, 7, 10}},
        {"m6", {0, 3, 7, 9}},     {"7", {0, 4, 7, 10}},    {"6", {0, 4, 7, 9}},
        {"m", {0, 3, 7}},         {"", {0, 4, 7}},
    };
    return qualities;
}

// ---- Instruments ------------------------------------------------------------------------

// A held note's gain: 1 while the key is down (`held` frames), then an exponential fade by
// time constant `release`.
class KeyRelease {
public:
    // `release` becomes a per-frame multiplier once, here, so Next() costs one multiplication per
    // frame.
    KeyRelease(float heldSeconds, float release)
        : held(Frames(heldSeconds)), factor(DecayFactor(release)) {}
    // Call once per output frame. With `held` at 2 the gains run 1, 1, f, f * f: the fade starts
    // on the first frame after the hold. It never jumps to zero, so each instrument's buffer
    // length decides where the tail is cut.
    float Next() {
        if (frame++ >= held) {
            gain *= factor;
        }
        return gain;
    }

private:
    size_t held;
    size_t frame = 0;
    float factor;
    float gain = 1.0f;
};

// A ringing mode: its own oscillator and struck envelope.
struct Mode {
    // Unsigned overflow wraps by definition, so the phase can keep growing through a long note
    // without being reset.
    uint32_t phase = 0;
    uint32_t step;
    float level;
    StrikeEnvelope envelope;
    Mode(float hz, float level, float attack, float decay)
        : step(PhaseStep(hz)), level(level), envelope(attack, decay) {}
    // Advances both envelope and oscillator, so it must be called exactly once per frame; a second
    // call would raise the pitch and shorten the decay.
    float Next() {
        const float value = level * envelope.Next() * SineAt(phase);
        phase += step;
        return value;
    }
};

// Three detuned saws, lasting the held time plus the full release. At 220 Hz the outer voices sit
// near 218.97 and 220.90 Hz and beat about twice a second, which gives the slow movement.
std::vector<float> Pad(float hz, float held, float velocity, Noise& random) {
    const float attack = 0.4f, release = 1.2f;
    std::vector<float> out(Frames(held + release));
    const float detunes[] = {-0.0047f, 0.0f, 0.0041f};  // about -8, 0 and +7 cents
    uint32_t phases[3], steps[3];
    for (int voice = 0; voice < 3; ++voice) {
        // Random starting phases keep the voices from all lining up at the note's start. This
        // takes three draws from the shared generator, so it also shifts the values that later
        // notes receive.
        phases[voice] = CyclesToPhase(random.Range(0.0f, 1.0f));
        steps[voice] = PhaseStep(hz * (1.0f + detunes[voice]));
    }
    const size_t attackFrames = Frames(attack), heldFrames = Frames(held);
    const float releaseFrames = static_cast<float>(Frames(release));
    for (size_t i = 0; i < out.size(); ++i) {
        float sum = 0.0f;
        for (int voice = 0; voice < 3; ++voice) {
            sum += SoftSawAt(phases[voice]);
            phases[voice] += steps[voice];
        }
        // Smoothstep in and out: no corner a listener could hear as a bump.
        float gain = 1.0f;
        if (i < attackFrames) {
            const float x = static_cast<float>(i) / static_cast<float>(attackFrames);
            gain = x * x * (3.0f - 2.0f * x);
        }
        // Multiplies the attack gain instead of replacing it, so a note held for less than 0.4 s
        // fades from the level it has reached, without a jump.
        if (i >= heldFrames) {
            const float x = 1.0f - static_cast<float>(i - heldFrames) / releaseFrames;
            // The clamp covers rounding: the buffer and the separate frame counts may differ
            // slightly, and a negative x would make the curve rise again.
            gain *= x <= 0.0f ? 0.0f : x * x * (3.0f - 2.0f * x);
        }
        out[i] = sum * 0.33f * gain * velocity;
    }
    return out;
}

// Harmonics of a string plucked near one end: each dies faster the higher it is.
std::vector<float> Pluck(float hz, float held, float velocity) {
    // Higher strings ring for less time: 0.9 s at 220 Hz, 0.45 s at 880 Hz, and 55 Hz would give
    // 1.8 s but is held to 1.5 s. The buffer ends at the key's release tail or at five ring times,
    // whichever comes first.
    const float ring = std::clamp(0.9f * std::sqrt(220.0f / hz), 0.3f, 1.5f);
    std::vector<float> out(Frames(std::min(held + 0.35f, ring * 5.0f)));
    for (int number = 1; number <= 8; ++number) {
        const auto harmonic = static_cast<float>(number);
        // Harmonics rise in order, so the first one at 10 kHz or above ends the loop. A 2000 Hz
        // note keeps four.
        if (hz * harmonic >= 10000.0f) {
            break;
        }
        // The sine models plucking at 0.18 of the string's length: harmonics with a node near that
        // point come out weak, here the fifth and sixth. abs() keeps levels positive, and the
        // power term darkens the tone.
        const float level = std::abs(std::sin(Pi * harmonic * 0.18f)) / std::pow(harmonic, 1.4f);
        // The first harmonic gets the whole ring time, the third half of it, and the eighth ring /
        // 4.5.
        const float decay = ring / (1.0f + 0.5f * (harmonic - 1.0f));
        Mode mode(hz * harmonic, level * velocity, 0.0015f, decay);
        // Past seven decay times a mode is below -60 dB: stop working on it.
        const size_t length = std::min(out.size(), Frames(decay * 7.0f));
        for (size_t i = 0; i < length; ++i) {
            out[i] += mode.Next();
        }
    }
    // Applied to the finished sum, so all harmonics are damped together when the key is let go, on
    // top of their own decays.
    KeyRelease key(held, 0.06f);
    for (float& sample : out) {
        sample *= key.Next();
    }
    return out;
}

// Two-operator FM, the modulator at the carrier's pitch: a bright bark that mellows, like a
// tine piano.
std::vector<float> ElectricPiano(float hz, float held, float velocity) {
    std::vector<float> out(Frames(held + 0.6f));
    const uint32_t step = PhaseStep(hz);
    // The tine sounds at seven times the pitch, so it is left out once that reaches 12 kHz, for
    // notes from about 1714 Hz up.
    const bool tine = hz * 7.0f < 12000.0f;
    StrikeEnvelope body(0.002f, 1.6f), bark(0.0f, 0.35f), tineEnvelope(0.002f, 0.04f);
    KeyRelease key(held, 0.18f);
    // Modulation depth in cycles, hence the division by TwoPi. It grows with velocity, from 1.2
    // radians at 0.5 to 1.9 at 1.0, so harder notes are brighter as well as louder.
    const float depth = (0.5f + 1.4f * velocity) / TwoPi;
    uint32_t phase = 0;
    for (float& sample : out) {
        // As `bark` fades, the index falls towards 0.15 radians rather than zero, so a long note
        // keeps a little colour instead of becoming a pure sine.
        const float index = depth * bark.Next() + 0.15f / TwoPi;
        float value = SineAt(phase + CyclesToPhase(index * SineAt(phase)));
        if (tine) {
            // The product wraps like the phase itself, so the tine stays locked to the seventh
            // harmonic without an oscillator of its own.
            value += 0.06f * tineEnvelope.Next() * SineAt(7u * phase);
        }
        sample = value * body.Next() * key.Next() * velocity;
        phase += step;
    }
    return out;
}

// Marimba: the bar's fundamental, its tuned fourth harmonic and a faint high mode.
std::vector<float> Mallet(float hz, float velocity) {
    // The bar rings by pitch alone: 0.45 s at 440 Hz, shorter above, within 0.15 to 0.8 s. No held
    // time is taken, so a score's note length only spaces the notes.
    const float ring = std::clamp(0.45f * std::sqrt(440.0f / hz), 0.15f, 0.8f);
    std::vector<float> out(Frames(ring * 5.0f));
    Mode fundamental(hz, velocity, 0.0012f, ring);
    Mode fourth(hz * 4.0f, 0.18f * velocity, 0.0012f, ring / 5.0f);
    // From about 1630 Hz this mode would pass 15 kHz, so it gets level zero. It still exists,
    // which keeps the loop below free of a branch.
    Mode high(hz * 9.2f, hz * 9.2f < 15000.0f ? 0.05f * velocity : 0.0f, 0.0012f, ring / 12.0f);
    for (float& sample : out) {
        sample = fundamental.Next() + fourth.Next() + high.Next();
    }
    return out;
}

// Three harmonics, the higher ones fading sooner, so the strike is bright and the tail nearly
// pure. The 0.9 s tail is three release time constants.
std::vector<float> Celesta(float hz, float held, float velocity) {
    std::vector<float> out(Frames(held + 0.9f));
    Mode first(hz, velocity, 0.002f, 0.7f);
    Mode second(hz * 2.0f, 0.35f * velocity, 0.002f, 0.25f);
    Mode third(hz * 3.0f, 0.12f * velocity, 0.002f, 0.1f);
    KeyRelease key(held, 0.3f);
    for (float& sample : out) {
        sample = (first.Next() + second.Next() + third.Next()) * key.Next();
    }
    return out;
}

std::vector<float> Vibes(float hz, float held, float velocity) {
    std::vector<float> out(Frames(held + 1.0f));
    Mode bar(hz, velocity, 0.0015f, 1.2f);
    Mode fourth(hz * 4.0f, 0.25f * velocity, 0.0015f, 0.25f);
    KeyRelease key(held, 0.35f);
    const uint32_t tremoloStep = PhaseStep(5.5f);
    uint32_t tremoloPhase = 0;
    for (float& sample : out) {
        // Swings the gain between 0.78 and 1.0, 5.5 times a second. The phase starts at zero in
        // each note, so chord tones struck together pulse together.
        const float tremolo = 1.0f - 0.22f * (0.5f + 0.5f * SineAt(tremoloPhase));
        tremoloPhase += tremoloStep;
        sample = (bar.Next() + fourth.Next()) * tremolo * key.Next();
    }
    return out;
}

std::vector<float> Bass(float hz, float held, float velocity) {
    std::vector<float> out(Frames(held + 0.35f));
    const uint32_t step = PhaseStep(hz);
    const float settle = DecayFactor(0.25f);
    const float riseStep = 1.0f / (0.006f * Rate);
    KeyRelease key(held, 0.07f);
    float punch = 0.35f, rise = 0.0f;
    uint32_t phase = 0;
    for (float& sample : out) {
        const float value = SineAt(phase) + 0.3f * SineAt(2u * phase) + 0.1f * SineAt(3u * phase);
        // Clipping comes before the gains, so velocity changes loudness but not the amount of
        // distortion. `punch` starts the note at 1.0 and settles towards 0.65, while `rise` ramps
        // in over 6 ms to avoid a click.
        sample = SoftClip(1.2f * value) * (0.65f + punch) * (rise < 1.0f ? rise : 1.0f) *
                 key.Next() * velocity;
        punch *= settle;
        rise += riseStep;
        phase += step;
    }
    return out;
}

// High-passed noise under a short envelope, always 0.25 s long. It has no pitch or held time, and
// it takes one noise draw per frame from the shared generator.
std::vector<float> Shaker(float velocity, Noise& random) {
    std::vector<float> out(Frames(0.25f));
    Svf filter(6500.0f, 0.7f);
    StrikeEnvelope envelope(0.004f, 0.035f);
    for (float& sample : out) {
        sample = filter.Process(random.Next()).high * envelope.Next() * velocity;
    }
    return out;
}

// Two fast-dying modes at an inharmonic ratio of 2.7, which reads as a knock rather than a note.
// The length is fixed at 0.2 s whatever the score asks for.
std::vector<float> Block(float hz, float velocity) {
    std::vector<float> out(Frames(0.2f));
    Mode body(hz, velocity, 0.0008f, 0.03f);
    Mode knock(hz * 2.7f, 0.4f * velocity, 0.0008f, 0.012f);
    for (float& sample : out) {
        sample = body.Next() + knock.Next();
    }
    return out;
}

// Picks the instrument and passes on just what it uses. Only Pad and Shaker touch `random`, so
// only they change the sequence of draws. A value outside the enum gives an empty buffer.
std::vector<float> RenderNote(Instrument instrument, float midi, float held, float velocity,
                              Noise& random) {
    const float hz = MidiToHz(midi);
    switch (instrument) {
        case Instrument::Pad:
            return Pad(hz, held, velocity, random);
        case Instrument::Pluck:
            return Pluck(hz, held, velocity);
        case Instrument::ElectricPiano:
            return ElectricPiano(hz, held, velocity);
        case Instrument::Mallet:
            return Mallet(hz, velocity);
        case Instrument::Celesta:
            return Celesta(hz, held, velocity);
        case Instrument::Vibes:
            return Vibes(hz, held, velocity);
        case Instrument::Bass:
            return Bass(hz, held, velocity);
        case Instrument::Shaker:
            return Shaker(velocity, random);
        case Instrument::Block:
            return Block(hz, velocity);
    }
    return {};
}

// The chord's tones in the octave from `lowMidi` up, lowest first.
std::vector<int> Voice(const Chord& chord, int lowMidi) {
    std::vector<int> voiced;
    for (int tone : chord.tones) {
        // In C++ the remainder of a negative number is negative, hence the added 12 and second
        // modulo. For Dmaj7 (2, 6, 9, 13) from 50 this gives 50, 54, 57 and 61.
        int midi = lowMidi + ((tone - lowMidi) % 12 + 12) % 12;
        voiced.push_back(midi);
    }
    std::sort(voiced.begin(), voiced.end());
    // unique() drops only neighbouring repeats, so the sort must come first.
    voiced.erase(std::unique(voiced.begin(), voiced.end()), voiced.end());
    return voiced;
}

// Returns a pointer into `chords`, valid only while that vector is unchanged, or null where no
// chord covers the beat. Both limits are shifted by the same tolerance, so a beat on the boundary
// belongs to the chord that starts there, even after rounding.
const Chord* ChordAt(const std::vector<Chord>& chords, double beat) {
    for (const Chord& chord : chords) {
        if (beat >= chord.beat - 1e-9 && beat < chord.beat + chord.beats - 1e-9) {
            return &chord;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<NoteEvent> Melody(const std::string& text, float velocity) {
    std::vector<NoteEvent> notes;
    std::istringstream tokens(text);
    std::string token;
    double beat = 0.0;
    while (tokens >> token) {
        if (token == "|") {
            // The running total must sit on a multiple of the bar length. Rounding can leave it
            // just above or just below one, so both ends of the range are tolerated.
            const double intoBar = std::fmod(beat, BeatsPerBar);
            if (intoBar > 1e-9 && intoBar < BeatsPerBar - 1e-9) {
                Malformed("bar line " + std::to_string(intoBar) + " beats into a bar", text);
                return {};
            }
            continue;
        }
        const size_t slash = token.find('/');
        if (slash == std::string::npos) {
            Malformed("no duration on '" + token + "'", text);
            return {};
        }
        // atof gives 0 when it finds no number, so "C5/" and "C5/x" are caught by the check below.
        // ".5" reads as half a beat.
        const double beats = std::atof(token.c_str() + slash + 1);
        if (beats <= 0.0) {
            Malformed("bad duration on '" + token + "'", text);
            return {};
        }
        const std::string pitch = token.substr(0, slash);
        if (pitch != "-") {
            size_t at = 0;
            const int midi = ParsePitch(pitch, at, true);
            if (midi < 0 || at != pitch.size()) {
                Malformed("bad pitch '" + pitch + "'", text);
                return {};
            }
            notes.push_back({beat, beats, static_cast<float>(midi), velocity});
        }
        // Rests advance the beat too; they only skip adding a note.
        beat += beats;
    }
    return notes;
}

// Bars are separated by '|', and the chords in a bar share it equally. Empty text gives an empty
// list without an error, but a bar holding only spaces is rejected.
std::vector<Chord> Progression(const std::string& text) {
    std::vector<Chord> chords;
    std::istringstream bars(text);
    std::string bar;
    int barIndex = 0;
    while (std::getline(bars, bar, '|')) {
        std::istringstream symbols(bar);
        std::vector<std::string> names;
        for (std::string name; symbols >> name;) {
            names.push_back(name);
        }
        if (names.empty()) {
            Malformed("empty bar", text);
            return {};
        }
        const double share = static_cast<double>(BeatsPerBar) / static_cast<double>(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            size_t at = 0;
            const int root = ParsePitch(names[i], at, false);
            // ParsePitch takes a 'b' after the letter as a flat, so "Bb" leaves an empty suffix,
            // the major triad, while "A7sus4" leaves "7sus4". The whole suffix must match a table
            // entry.
            const std::string suffix = names[i].substr(std::min(at, names[i].size()));
            const Quality* quality = nullptr;
            for (const Quality& candidate : Qualities()) {
                if (suffix == candidate.suffix) {
                    quality = &candidate;
                    break;
                }
            }
            if (root < 0 || quality == nullptr) {
                Malformed("bad chord '" + names[i] + "'", text);
                return {};
            }
            Chord chord{
                barIndex * static_cast<double>(BeatsPerBar) + static_cast<double>(i) * share,
                share,
                {}};
            // Tones stay unwrapped and in table order, so the root is always first; Comp relies on
            // that when it reads tones.front().
            for (int interval : quality->intervals) {
                chord.tones.push_back(root + interval);
            }
            chords.push_back(std::move(chord));
        }
        ++barIndex;
    }
    return chords;
}

// Repeats the hits in every bar against whichever chord sounds at each hit's start. A hit plays a
// bass note above the root, one chord tone, or the full chord, tested in that order. Hits with no
// chord under them are skipped, so an empty progression gives an empty part.
std::vector<NoteEvent> Comp(const std::vector<Chord>& chords, int bars, int lowMidi,
                            const std::vector<Hit>& hits) {
    std::vector<NoteEvent> notes;
    for (int bar = 0; bar < bars; ++bar) {
        for (const Hit& hit : hits) {
            const double beat = bar * static_cast<double>(BeatsPerBar) + hit.at;
            const Chord* chord = ChordAt(chords, beat);
            if (chord == nullptr) {
                continue;
            }
            const std::vector<int> voiced = Voice(*chord, lowMidi);
            if (hit.rootPlus >= 0) {
                // Uses the same octave folding as Voice, but on the root alone, since the lowest
                // voiced tone may be another chord tone. For Bm7 from 38 the root lands on 47, and
                // a rootPlus of 7 gives 54.
                const int root = lowMidi + ((chord->tones.front() - lowMidi) % 12 + 12) % 12;
                notes.push_back(
                    {beat, hit.beats, static_cast<float>(root + hit.rootPlus), hit.velocity});
            } else if (hit.tone >= 0) {
                const int count = static_cast<int>(voiced.size());
                // Tones past the top continue an octave higher: with the triad 57, 61, 64, tone 3
                // is 57 + 12 = 69. `count` cannot be zero for chords from Progression, as each
                // quality has at least three intervals.
                const int midi = voiced[hit.tone % count] + 12 * (hit.tone / count);
                notes.push_back({beat, hit.beats, static_cast<float>(midi), hit.velocity});
            } else {
                for (int midi : voiced) {
                    notes.push_back({beat, hit.beats, static_cast<float>(midi), hit.velocity});
                }
            }
        }
    }
    return notes;
}

std::vector<NoteEvent> Sustain(const std::vector<Chord>& chords, int lowMidi, float velocity) {
    std::vector<NoteEvent> notes;
    for (const Chord& chord : chords) {
        for (int midi : Voice(chord, lowMidi)) {
            notes.push_back({chord.beat, chord.beats, static_cast<float>(midi), velocity});
        }
    }
    return notes;
}

std::vector<NoteEvent> Pattern(int bars, float midi, const std::vector<Hit>& hits) {
    std::vector<NoteEvent> notes;
    for (int bar = 0; bar < bars; ++bar) {
        for (const Hit& hit : hits) {
            notes.push_back(
                {bar * static_cast<double>(BeatsPerBar) + hit.at, hit.beats, midi, hit.velocity});
        }
    }
    return notes;
}

Stereo RenderTune(const Tune& tune, const std::atomic<bool>* cancel) {
    // Cut to whole frames once, and both the loop length and the note starts are built from it, so
    // they cannot drift apart. The tempo must not be zero.
    const size_t beatFrames = static_cast<size_t>(60 * Rate / tune.bpm);
    const size_t loopFrames = beatFrames * BeatsPerBar * static_cast<size_t>(tune.bars);
    const float beatSeconds = 60.0f / static_cast<float>(tune.bpm);
    Stereo loop(loopFrames);
    // Seeded from tempo and bar count, so a tune renders with the same variations each time.
    // Loading gets 90 * 7919 + 8 = 712718.
    Noise random(static_cast<uint32_t>(tune.bpm * 7919 + tune.bars));
    // Loops repeat the same notes many times over: each distinct one is rendered once.
    struct Key {
        // Holds just what shapes the rendered samples. Start, gain and pan are applied while
        // mixing, so notes differing only in those share a buffer. The defaulted comparison
        // supplies the ordering std::map needs.
        Instrument instrument;
        float midi;
        double beats;
        float velocity;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::vector<float>> rendered;
    for (const Part& part : tune.parts) {
        for (const NoteEvent& note : part.notes) {
            // Tested before each note, so cancelling waits for at most one note. The loop returned
            // is incomplete, and the caller must test the flag itself. Relaxed order is enough
            // because the flag guards no other data here.
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
                return loop;
            }
            const Key key{part.instrument, note.midi, note.beats, note.velocity};
            auto found = rendered.find(key);
            if (found == rendered.end()) {
                // The key is held for 95% of the written length, which leaves a small gap before a
                // repeated pitch: one beat at 100 bpm is held for 0.57 s.
                const float held = static_cast<float>(note.beats) * beatSeconds * 0.95f;
                found = rendered
                            .emplace(key, RenderNote(part.instrument, note.midi, held,
                                                     note.velocity, random))
                            .first;
            }
            // A little life: downbeats lean in, every note varies slightly.
            const bool onBeat = std::abs(note.beat - std::round(note.beat)) < 1e-6;
            const float accent = (onBeat ? 1.05f : 0.95f) * random.Range(0.92f, 1.04f);
            // Spreads a part by pitch: the remainder gives -2 to 2, halved to -1 to 1. MIDI 66
            // goes half the spread to the left and 69 the full spread to the right, so a given
            // pitch always keeps its place.
            const int fan = static_cast<int>(note.midi) % 5 - 2;
            const float pan = part.pan + part.spread * static_cast<float>(fan) / 2.0f;
            const auto start =
                static_cast<size_t>(std::llround(note.beat * static_cast<double>(beatFrames)));
            Mix(loop, found->second, start, part.gain * accent, pan, true);
        }
    }
    // Checked once more because the room effect runs over the whole loop, and would be wasted on a
    // cancelled render.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        return loop;
    }
    Room room(0.55f, 0.5f, tune.room);
    ProcessLooped(loop, room, 4.0f);
    return loop;
}

}  // namespace engine::synth
