// The four music loops: the calm loading tune and one tune per restaurant, each in its own key
// and mood. Every part is written bar by bar; the melody's bar lines are checked when parsed.
#include "engine/audio/AudioClip.h"
#include "engine/audio/Music_local.h"

namespace engine::synth {

namespace {

// Music sits well below the effects so they read over it.
const float MusicPeak = DecibelsToGain(-6.0f);

// D major, 90 bpm, 8 bars: a soft pad, a tine piano melody, a slow plucked arpeggio.
Tune Loading() {
    // One count sets both the loop length and how many bars Comp fills, so it must match the bars
    // written in the chords and melody.
    const int bars = 8;
    // Pad, arpeggio and bass all follow this list, so a change here moves the three together,
    // while the melody must be adjusted by hand. The last bar holds two chords: A7sus4 starts at
    // beat 28 and A7 at beat 30.
    const auto chords = Progression("Dmaj7 | Bm7 | Gmaj7 | A | Dmaj7 | Bm7 | Em7 | A7sus4 A7");
    Tune tune{90, bars, {}, 0.3f};
    // With a spread of 0.6, the opening chord's 50, 54, 57 and 61 are panned to -0.6, 0.6, 0 and
    // -0.3.
    tune.parts.push_back({Instrument::Pad, Sustain(chords, 50, 0.55f), 0.26f, 0.0f, 0.6f});
    tune.parts.push_back({Instrument::ElectricPiano,
                          Melody("F#5/1.5 E5/0.5 D5/1 A4/1 | B4/1.5 C#5/0.5 D5/1 F#5/1 | "
                                 "G5/1.5 F#5/0.5 D5/1 B4/1 | A4/3 -/1 | "
                                 "F#5/1.5 E5/0.5 D5/1 A5/1 | B5/1.5 A5/0.5 F#5/1 D5/1 | "
                                 "E5/1.5 F#5/0.5 G5/1 B5/1 | A5/2 G5/1 E5/1",
                                 0.6f),
                          0.5f, 0.0f, 0.0f});
    // Climbs through four chord tones, one per beat. The plain A triad in bar four has only three,
    // 64, 69 and 73 from this low note, so its fourth step is 64 an octave up, 76.
    tune.parts.push_back({Instrument::Pluck,
                          Comp(chords, bars, 62,
                               {{0.0, 1.0, 0.55f, 0},
                                {1.0, 1.0, 0.45f, 1},
                                {2.0, 1.0, 0.5f, 2},
                                {3.0, 1.0, 0.45f, 3}}),
                          0.5f, 0.3f, 0.3f});
    // A tone of -1 leaves the choice to the last value, semitones above the root: the root, then
    // its fifth. In the final bar the root comes from A7sus4 and the fifth from A7.
    tune.parts.push_back(
        {Instrument::Bass,
         Comp(chords, bars, 38, {{0.0, 2.0, 0.7f, -1, 0}, {2.0, 2.0, 0.6f, -1, 7}}), 0.4f, 0.0f,
         0.0f});
    return tune;
}

// F major, 105 bpm, 16 bars: a bouncy marimba over off-beat plucked chords, a woodblock on
// two and four.
Tune Restaurant01() {
    const int bars = 16;
    // "Gm7 C" splits the seventh bar, so the bass hits at 0.0 and 1.5 follow Gm7 and those from
    // 2.0 on follow C.
    const auto chords =
        Progression("F | Dm | Bb | C | F | Dm | Gm7 C | F | Bb | C | Am | Dm | Gm7 | C | F | C7");
    Tune tune{105, bars, {}, 0.18f};
    // Mallet ignores the held time, so these durations set only when the next note comes.
    tune.parts.push_back(
        {Instrument::Mallet,
         Melody("C5/.5 F5/.5 A5/.5 F5/.5 G5/.5 A5/.5 C6/1 | A5/.5 G5/.5 F5/.5 D5/.5 F5/1 -/1 | "
                "D5/.5 F5/.5 Bb5/.5 A5/.5 Bb5/.5 D6/.5 C6/1 | Bb5/.5 A5/.5 G5/.5 E5/.5 G5/2 | "
                "C5/.5 F5/.5 A5/.5 F5/.5 G5/.5 A5/.5 C6/1 | D6/.5 C6/.5 A5/.5 F5/.5 A5/1 -/1 | "
                "Bb5/.5 A5/.5 G5/1 E5/.5 F5/.5 G5/1 | F5/3 -/1 | "
                "D6/1 C6/.5 Bb5/.5 F5/1 D5/1 | E5/.5 G5/.5 C6/1 Bb5/.5 A5/.5 G5/1 | "
                "A5/1 G5/.5 A5/.5 C6/1 E6/1 | D6/1.5 C6/.5 A5/1 F5/1 | "
                "G5/.5 A5/.5 Bb5/.5 D6/.5 F6/1 D6/1 | E6/.5 D6/.5 C6/.5 Bb5/.5 G5/2 | "
                "A5/.5 G5/.5 F5/.5 C5/.5 F5/1 A5/1 | G5/1 Bb5/.5 A5/.5 G5/1 E5/1",
                0.8f),
         0.55f, 0.1f, 0.0f});
    // The four hits fall between beats, where RenderTune applies its lower accent of 0.95. At 105
    // bpm, 0.4 of a beat is held for about 0.22 s, which keeps the chords short.
    tune.parts.push_back(
        {Instrument::Pluck,
         Comp(chords, bars, 57,
              {{0.5, 0.4, 0.6f}, {1.5, 0.4, 0.5f}, {2.5, 0.4, 0.6f}, {3.5, 0.4, 0.5f}}),
         0.42f, -0.15f, 0.5f});
    tune.parts.push_back({Instrument::Bass,
                          Comp(chords, bars, 36,
                               {{0.0, 1.0, 0.8f, -1, 0},
                                {1.5, 0.5, 0.6f, -1, 0},
                                {2.0, 1.0, 0.75f, -1, 7},
                                {3.0, 0.5, 0.6f, -1, 12},
                                {3.5, 0.5, 0.6f, -1, 7}}),
                          0.38f, 0.0f, 0.0f});
    // Shaker uses neither pitch nor length, so the 0.0f and the 0.1 beats do not change the sound.
    // Only start and velocity shape the pattern.
    tune.parts.push_back({Instrument::Shaker,
                          Pattern(bars, 0.0f,
                                  {{0.5, 0.1, 0.35f},
                                   {1.0, 0.1, 0.15f},
                                   {1.5, 0.1, 0.3f},
                                   {2.5, 0.1, 0.35f},
                                   {3.0, 0.1, 0.15f},
                                   {3.5, 0.1, 0.3f}}),
                          0.8f, 0.35f, 0.0f});
    // Beats count from zero, so 1.0 and 3.0 are the second and fourth of the bar. MIDI 83 is B5
    // and does set the pitch of the knock.
    tune.parts.push_back({Instrument::Block,
                          Pattern(bars, 83.0f, {{1.0, 0.1, 0.5f}, {3.0, 0.1, 0.45f}}), 0.45f, -0.3f,
                          0.0f});
    return tune;
}

// G major, 112 bpm, 16 bars: a breezy café tune, vibraphone over tine-piano seventh chords
// and a walking bass.
Tune Restaurant02() {
    const int bars = 16;
    // Adjacent literals are joined into one string. The first must end with its bar line, or Em7
    // and Am7 would fall into the same bar and every later chord would come a bar early.
    const auto chords = Progression(
        "Gmaj7 | Em7 | Am7 | D7 | Bm7 | Em7 | Cmaj7 | D7 | Cmaj7 | Bm7 | Am7 | D7 | Gmaj7 | Em7 | "
        "Am7 | D7sus4 D7");
    Tune tune{112, bars, {}, 0.22f};
    tune.parts.push_back(
        {Instrument::Vibes,
         Melody("B4/.5 D5/.5 F#5/1 E5/.5 D5/1 B4/.5 | G5/1.5 F#5/.5 E5/.5 D5/.5 B4/1 | "
                "C5/.5 E5/.5 A5/1 G5/.5 E5/1 C5/.5 | D5/1.5 F#5/.5 A5/1.5 -/.5 | "
                "B4/.5 D5/.5 F#5/1 A5/.5 F#5/1 D5/.5 | G5/1.5 B5/.5 A5/.5 G5/.5 E5/1 | "
                "E5/.5 G5/.5 B5/1 A5/.5 G5/1 E5/.5 | F#5/2 E5/.5 D5/.5 C5/1 | "
                "B4/1 C5/.5 E5/.5 G5/1 B5/1 | A5/1.5 F#5/.5 D5/1 B4/1 | "
                "C5/.5 D5/.5 E5/.5 G5/.5 A5/1 C6/1 | B5/.5 A5/.5 F#5/1 D5/2 | "
                "D5/.5 G5/.5 B5/1 A5/.5 G5/1 F#5/.5 | E5/1.5 G5/.5 B5/1 D6/1 | "
                "C6/1 B5/.5 A5/.5 G5/1 E5/1 | D5/1 G5/1 F#5/1 C5/1",
                0.75f),
         0.5f, 0.05f, 0.0f});
    // A chord is chosen where its hit starts and is not changed midway: in the last bar the hit at
    // 1.5 sounds D7sus4 until 2.5, though D7 begins at 2.0.
    tune.parts.push_back(
        {Instrument::ElectricPiano,
         Comp(chords, bars, 53, {{0.0, 1.0, 0.6f}, {1.5, 1.0, 0.55f}, {3.0, 0.75, 0.5f}}), 0.3f,
         -0.1f, 0.5f});
    tune.parts.push_back({Instrument::Pad, Sustain(chords, 55, 0.35f), 0.14f, 0.0f, 0.7f});
    // Root, fifth, octave, fifth, one per beat. For G from 33 that is 43, 50, 55, 50.
    tune.parts.push_back({Instrument::Bass,
                          Comp(chords, bars, 33,
                               {{0.0, 1.0, 0.8f, -1, 0},
                                {1.0, 1.0, 0.65f, -1, 7},
                                {2.0, 1.0, 0.7f, -1, 12},
                                {3.0, 1.0, 0.65f, -1, 7}}),
                          0.38f, 0.0f, 0.0f});
    tune.parts.push_back(
        {Instrument::Shaker,
         Pattern(bars, 0.0f,
                 {{0.5, 0.1, 0.3f}, {1.5, 0.1, 0.25f}, {2.5, 0.1, 0.3f}, {3.5, 0.1, 0.25f}}),
         0.9f, 0.3f, 0.0f});
    return tune;
}

// A major, 100 bpm, 16 bars: bright and sunny, a celesta tune over rippling plucked
// arpeggios and a soft pad.
Tune Restaurant03() {
    const int bars = 16;
    // All triads except the closing E7, which matters to the arpeggio below: it asks for a fourth
    // tone in every bar.
    const auto chords =
        Progression("A | E | F#m | D | A | E | D | E | D | A | Bm | E | F#m | D | Bm | E7");
    Tune tune{100, bars, {}, 0.2f};
    tune.parts.push_back(
        {Instrument::Celesta,
         Melody("E5/1 C#5/.5 E5/.5 A5/1 C#6/1 | B5/1.5 G#5/.5 E5/1 B4/1 | "
                "C#5/.5 E5/.5 F#5/1 A5/1 F#5/1 | A5/1.5 F#5/.5 D5/2 | "
                "E5/1 C#5/.5 E5/.5 A5/1 E6/1 | D6/.5 C#6/.5 B5/1 G#5/1 E5/1 | "
                "F#5/.5 A5/.5 D6/1 C#6/.5 B5/.5 A5/1 | B5/3 -/1 | "
                "A5/.5 B5/.5 A5/.5 F#5/.5 D5/1 F#5/1 | E5/.5 F#5/.5 E5/.5 C#5/.5 A4/1 C#5/1 | "
                "D5/.5 F#5/.5 B5/1 A5/.5 F#5/.5 D5/1 | E5/1 G#5/1 B5/2 | "
                "C#6/1 A5/.5 F#5/.5 A5/1 C#6/1 | D6/1.5 C#6/.5 A5/1 F#5/1 | "
                "B5/.5 A5/.5 F#5/.5 D5/.5 F#5/1 B5/1 | G#5/1 B5/.5 D6/.5 B5/1 G#5/1",
                0.8f),
         0.5f, 0.0f, 0.0f});
    // Eight half-beat steps. Over the A triad, tones 0 to 3 are 57, 61, 64 and 69, the last being
    // the first an octave up. E7 has a real fourth tone, so there the top is 68 with no octave
    // step.
    tune.parts.push_back({Instrument::Pluck,
                          Comp(chords, bars, 57,
                               {{0.0, 0.5, 0.6f, 0},
                                {0.5, 0.5, 0.45f, 1},
                                {1.0, 0.5, 0.5f, 2},
                                {1.5, 0.5, 0.45f, 3},
                                {2.0, 0.5, 0.55f, 1},
                                {2.5, 0.5, 0.45f, 2},
                                {3.0, 0.5, 0.5f, 3},
                                {3.5, 0.5, 0.45f, 2}}),
                          0.5f, -0.1f, 0.6f});
    tune.parts.push_back({Instrument::Pad, Sustain(chords, 52, 0.4f), 0.14f, 0.0f, 0.8f});
    tune.parts.push_back({Instrument::Bass,
                          Comp(chords, bars, 33,
                               {{0.0, 1.5, 0.8f, -1, 0},
                                {1.5, 0.5, 0.6f, -1, 0},
                                {2.0, 1.0, 0.7f, -1, 7},
                                {3.0, 1.0, 0.65f, -1, 0}}),
                          0.38f, 0.0f, 0.0f});
    tune.parts.push_back(
        {Instrument::Shaker,
         Pattern(bars, 0.0f,
                 {{0.5, 0.1, 0.3f}, {1.5, 0.1, 0.25f}, {2.5, 0.1, 0.3f}, {3.5, 0.1, 0.25f}}),
         0.75f, 0.3f, 0.0f});
    return tune;
}

// Stores the composing function rather than a finished tune, so listing the names builds no notes.
struct Score {
    const char* name;
    Tune (*compose)();
};

// The one place to register a tune: MakeMusic looks names up here, and MusicNames lists them in
// this order.
constexpr Score Scores[] = {
    {"MusicLoading", Loading},
    {"MusicRestaurant01", Restaurant01},
    {"MusicRestaurant02", Restaurant02},
    {"MusicRestaurant03", Restaurant03},
};

}  // namespace

// Returns null both for an unknown name and for a cancelled render, so a caller who needs to tell
// them apart must look at the flag. `cancel` may be null, and then the render always runs to the
// end.
std::unique_ptr<AudioClip> MakeMusic(const std::string& name, const std::atomic<bool>* cancel) {
    for (const Score& score : Scores) {
        if (name == score.name) {
            Stereo loop = RenderTune(score.compose(), cancel);
            // RenderTune returns a partly filled loop when cancelled. Without this check that
            // fragment would be normalised and handed out as a finished clip.
            if (cancel != nullptr && cancel->load()) {
                return nullptr;
            }
            // Levels are set last, after mixing and room, so the part gains above fix only the
            // balance inside a tune, not its final peak.
            Normalize(loop, MusicPeak);
            return MakeClip(name, loop);
        }
    }
    return nullptr;
}

const std::vector<std::string>& MusicNames() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. C++ makes this initialisation happen once, even with several threads calling.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Score& score : Scores) {
            all.emplace_back(score.name);
        }
        return all;
    }();
    return names;
}

}  // namespace engine::synth
