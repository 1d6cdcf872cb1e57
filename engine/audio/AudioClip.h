// A sound to play: 16-bit samples at 44100 frames per second, mono or stereo. Content names
// clips through AssetRef<AudioClip>; the built-in clips are synthesised by our own code the
// first time each is asked for, and kept for the rest of the process.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace engine
