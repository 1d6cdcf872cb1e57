// A tiny sequencer for the music loops: notes written as text, chord progressions, the
// instruments that play them, and the renderer that makes a seamless loop of whole bars.
// Private to engine/audio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Synth_local.h"

namespace engine::synth {

inline constexpr int BeatsPerBar = 4;

enum class Instrument {
    Pad,            // slow, warm, detuned saws
    Pluck,          // a plucked string
    ElectricPiano,  // FM tine piano
    Mallet,         // marimba
    Celesta,        // small bright bell
    Vibes,          // vibraphone with tremolo
    Bass,           // round, soft bass
    Shaker,         // filtered noise tick
    Block,          // woodblock knock
};

struct NoteEvent {
    double beat;     // from the start of the loop
    double beats;    // how long it is held
    float midi;      // pitch, 69 = A4
    float velocity;  // [0, 1]
};

struct Part {
    Instrument instrument;
    std::vector<NoteEvent> notes;
    float gain = 1.0f;
    float pan = 0.0f;     // -1 left .. 1 right
    float spread = 0.0f;  // notes of a chord fan out by up to this much around `pan`
};

struct Tune {
    int bpm;   // beats per minute; 60 * 44100 / bpm must be whole frames
    int bars;  // the loop's length
    std::vector<Part> parts;
    float room = 0.2f;  // reverb mix
};

// A chord held from `beat` for `beats`: pitch classes of its tones, root first.
struct Chord {
    double beat;
    double beats;
    std::vector<int> tones;
};

// Notes as "E5/1.5 -/0.5 C#5/1 | ..." (pitch or '-' for a rest, then beats); bar lines are
// checked against the running beat count. Empty (with an error logged) when malformed.
std::vector<NoteEvent> Melody(const std::string& text, float velocity = 0.8f);
// Chords as "Dmaj7 | Bm7 | Em7 | A7sus4 A7": each bar shares its beats among its chords.
std::vector<Chord> Progression(const std::string& text);

// One placement of a chord's tones within a bar: `at` and `beats` in beats from the bar's start.
struct Hit {
    double at;
    double beats;
    float velocity = 0.8f;
    int tone = -1;      // the n-th tone of the voiced chord, lowest first, going on up the
                        // octaves; -1 with rootPlus -1 plays the whole chord
    int rootPlus = -1;  // semitones above the chord's root (bass lines: 0, 7, 12)
};
// Plays `hits` in every bar, each hit with the chord sounding at its time, voiced in the
// octave starting at `lowMidi`.
std::vector<NoteEvent> Comp(const std::vector<Chord>& chords, int bars, int lowMidi,
                            const std::vector<Hit>& hits);
// Every chord held for its whole length.
std::vector<NoteEvent> Sustain(const std::vector<Chord>& chords, int lowMidi, float velocity);
// The same `hits` every bar at a fixed pitch (percussion).
std::vector<NoteEvent> Pattern(int bars, float midi, const std::vector<Hit>& hits);

// Stops between notes once `cancel` is set; the loop is then unfinished and to be dropped.
Stereo RenderTune(const Tune& tune, const std::atomic<bool>* cancel = nullptr);

}  // namespace engine::synth
