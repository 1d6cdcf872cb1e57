// A sound to play: 16-bit samples at 44100 frames per second, mono or stereo. Content names
// clips through AssetRef<AudioClip>; the built-in clips are synthesised by our own code the
// first time each is asked for, and kept for the rest of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int SampleRate = 44100;  // frames per second, for every clip
    static constexpr const char* AssetKind = "audio clip";

    // `channels` is 1 (mono) or 2 (stereo, samples interleaved left then right).
    AudioClip(std::string name, int channels, std::vector<int16_t> samples);

    const std::string& Name() const { return name; }
    int Channels() const { return channels; }
    const std::vector<int16_t>& Samples() const { return samples; }
    size_t FrameCount() const { return samples.size() / static_cast<size_t>(channels); }
    float Length() const;  // seconds

    // The built-in clip called `name`, made on first request; nullptr for an unknown name.
    static const AudioClip* FindAsset(const std::string& name);
    // Every built-in clip name: the effects, then the music loops.
    static const std::vector<std::string>& BuiltInNames();

private:
    std::string name;
    int channels;
    std::vector<int16_t> samples;
};

// Makes every built-in music loop on a worker thread while it lives. A loop takes about
// 150 ms to make, so without it the first entry into each scene stalls on its music. While
// one exists, AudioClip::FindAsset takes a loop from it, waits for the one the worker is making
// right now, or makes a loop the worker has not reached itself. The app holds one for the run;
// tests make loops on demand. At most one at a time; main thread only.
class BackgroundMusicMaker {
public:
    BackgroundMusicMaker();
    ~BackgroundMusicMaker();  // stops the worker between notes and waits for it
    BackgroundMusicMaker(const BackgroundMusicMaker&) = delete;
    BackgroundMusicMaker& operator=(const BackgroundMusicMaker&) = delete;

    // The loop called `name` if the worker has made or is making it (waiting for it then);
    // nullptr when it is not the worker's, and it is then no longer queued for it.
    std::unique_ptr<AudioClip> Take(const std::string& name);

    static BackgroundMusicMaker* Active();  // nullptr when none exists

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace engine
