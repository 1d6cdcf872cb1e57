// Clips and the process-wide cache of the built-in ones.
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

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
    if (!clip && BackgroundMusicMaker::Active() != nullptr) {
        clip = BackgroundMusicMaker::Active()->Take(name);
    }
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

// ---- Music made in the background ---------------------------------------------------------

namespace {

BackgroundMusicMaker* activeMaker = nullptr;

}  // namespace

struct BackgroundMusicMaker::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;  // not started yet, in the order the worker takes them
    std::string making;             // the loop the worker is on now; empty when idle
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> ready;
    std::atomic<bool> stop{false};
    std::thread worker;

    void Work() {
        while (true) {
            std::string name;
            {
                std::lock_guard lock(mutex);
                if (stop || queue.empty()) {
                    return;
                }
                name = std::move(queue.front());
                queue.pop_front();
                making = name;
            }
            std::unique_ptr<AudioClip> clip = synth::MakeMusic(name, &stop);
            {
                std::lock_guard lock(mutex);
                making.clear();
                if (clip) {
                    ready.emplace(name, std::move(clip));
                }
            }
            changed.notify_all();
        }
    }
};

BackgroundMusicMaker::BackgroundMusicMaker() : state(std::make_unique<State>()) {
    assert(activeMaker == nullptr && "one background music maker at a time");
    const std::vector<std::string>& names = synth::MusicNames();
    state->queue.assign(names.begin(), names.end());
    state->worker = std::thread([shared = state.get()] { shared->Work(); });
    activeMaker = this;
}

BackgroundMusicMaker::~BackgroundMusicMaker() {
    activeMaker = nullptr;
    {
        std::lock_guard lock(state->mutex);
        state->stop = true;
        state->queue.clear();
    }
    state->worker.join();
}

std::unique_ptr<AudioClip> BackgroundMusicMaker::Take(const std::string& name) {
    std::unique_lock lock(state->mutex);
    while (true) {
        if (auto found = state->ready.find(name); found != state->ready.end()) {
            std::unique_ptr<AudioClip> clip = std::move(found->second);
            state->ready.erase(found);
            return clip;
        }
        if (state->making != name) {
            break;
        }
        state->changed.wait(lock);
    }
    // Not started: the caller makes it now, alongside the worker, rather than waiting in line.
    std::erase(state->queue, name);
    return nullptr;
}

BackgroundMusicMaker* BackgroundMusicMaker::Active() {
    return activeMaker;
}

}  // namespace engine
