// Clips and the process-wide cache of the built-in ones.
#include "engine/audio/AudioClip.h"

#include <cassert>
#include <map>
#include <memory>

#include "engine/audio/Synth_local.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<int16_t> samples)
    : name(std::move(name)), channels(channels == 2 ? 2 : 1), samples(std::move(samples)) {
    assert((channels == 1 || channels == 2) && "a clip is mono or stereo");
    // A stray half frame would make the device read past the end of a stereo clip.
    this->samples.resize(FrameCount() * static_cast<size_t>(this->channels));
}

float AudioClip::Length() const {
    return static_cast<float>(static_cast<double>(FrameCount()) / SampleRate);
}

const AudioClip* AudioClip::FindAsset(const std::string& name) {
    // Clips live until the process ends: an SDL_mixer chunk plays straight from their samples.
    static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> made;
    if (auto found = made.find(name); found != made.end()) {
        return found->second.get();
    }
    std::unique_ptr<AudioClip> clip = synth::MakeEffect(name);
    if (!clip) {
        clip = synth::MakeMusic(name);
    }
    if (!clip) {
        return nullptr;
    }
    return made.emplace(name, std::move(clip)).first->second.get();
}

const std::vector<std::string>& AudioClip::BuiltInNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = synth::EffectNames();
        const std::vector<std::string>& music = synth::MusicNames();
        all.insert(all.end(), music.begin(), music.end());
        return all;
    }();
    return names;
}

}  // namespace engine
