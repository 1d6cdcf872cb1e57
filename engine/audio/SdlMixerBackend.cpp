// The sound device through SDL_mixer: each clip becomes a chunk played straight from the
// clip's samples, each voice one of the mixer's channels.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/audio/AudioBackend_local.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The device runs in the clips' own format, so chunks need no conversion.
constexpr int DeviceChannels = 2;
constexpr Uint16 DeviceFormat = AUDIO_S16SYS;
constexpr int DeviceBufferFrames = 1024;  // about 23 ms: low latency without dropouts

int ToMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend() = default;
    ~SdlMixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [clip, loaded] : chunks) {
            Mix_FreeChunk(loaded.chunk);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    AudioBackendKind Kind() const override { return AudioBackendKind::SdlMixer; }

    bool Start(Voice& voice) override {
        Mix_Chunk* chunk = ChunkFor(*voice.clip);
        if (chunk == nullptr) {
            return false;
        }
        // Pick the free channel ourselves and set its volume before it starts: a channel keeps
        // the volume of its last sound, and the mixer thread could play a buffer at that.
        int channel = -1;
        for (int candidate = 0; candidate < AudioSystem::ChannelCount; ++candidate) {
            if (Mix_Playing(candidate) == 0) {
                channel = candidate;
                break;
            }
        }
        if (channel < 0) {
            if (!warnedBusy) {
                Log::Warning("Sound '" + voice.clip->Name() + "' dropped: all " +
                             std::to_string(AudioSystem::ChannelCount) +
                             " mixer channels are busy (some may be finishing their tails).");
                warnedBusy = true;
            }
            return false;
        }
        Mix_Volume(channel, ToMixerVolume(voice.heard));
        if (Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) < 0) {
            Log::Warning("Sound '" + voice.clip->Name() + "' could not start on mixer channel " +
                         std::to_string(channel) + ": " + Mix_GetError());
            return false;
        }
        voice.channel = channel;
        return true;
    }
    void Stop(const Voice& voice) override { Mix_HaltChannel(voice.channel); }
    // The device plays out the last few milliseconds on its own; halting here would clip them.
    void Finish(const Voice&) override {}
    void Pause(const Voice& voice) override { Mix_Pause(voice.channel); }
    void Resume(const Voice& voice) override { Mix_Resume(voice.channel); }
    void SetVolume(const Voice& voice) override {
        Mix_Volume(voice.channel, ToMixerVolume(voice.heard));
    }
    bool IsSounding(const Voice& voice) const override { return Mix_Playing(voice.channel) != 0; }

private:
    struct Loaded {
        std::vector<int16_t> stereo;  // a mono clip's samples doubled; empty for stereo clips
        Mix_Chunk* chunk = nullptr;
    };

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        if (auto found = chunks.find(&clip); found != chunks.end()) {
            return found->second.chunk;
        }
        Loaded loaded;
        const std::vector<int16_t>* samples = &clip.Samples();
        if (clip.Channels() == 1) {
            loaded.stereo.reserve(clip.Samples().size() * 2);
            for (int16_t sample : clip.Samples()) {
                loaded.stereo.push_back(sample);
                loaded.stereo.push_back(sample);
            }
            samples = &loaded.stereo;
        }
        // SDL_mixer only reads the buffer; its API is not const-correct. A moved vector keeps
        // its buffer, so the pointer stays good once `loaded` is stored.
        auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples->data()));
        const Uint32 length = static_cast<Uint32>(samples->size() * sizeof(int16_t));
        loaded.chunk = Mix_QuickLoad_RAW(bytes, length);
        if (loaded.chunk == nullptr) {
            Log::Warning("Sound '" + clip.Name() +
                         "' could not be handed to the mixer: " + Mix_GetError());
            return nullptr;
        }
        return chunks.emplace(&clip, std::move(loaded)).first->second.chunk;
    }

    // Clips live until the process ends, so keying by address is safe.
    std::map<const AudioClip*, Loaded> chunks;
    bool warnedBusy = false;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixerBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound: SDL audio could not start (") + SDL_GetError() +
                     "). Check the audio driver (SDL_AUDIODRIVER); the game runs silent.");
        return nullptr;
    }
    // No format changes allowed: SDL converts to the hardware's format behind the scenes, and
    // the chunks can stay in the clips' own format.
    if (Mix_OpenAudioDevice(AudioClip::SampleRate, DeviceFormat, DeviceChannels, DeviceBufferFrames,
                            nullptr, 0) != 0) {
        Log::Warning(std::string("No sound: the audio device could not be opened (") +
                     Mix_GetError() + "). The game runs silent.");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency != AudioClip::SampleRate ||
        format != DeviceFormat || channels != DeviceChannels) {
        Log::Warning("No sound: the audio device opened as " + std::to_string(frequency) + " Hz, " +
                     std::to_string(channels) +
                     " channels, not the clips' format. The game runs silent.");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_AllocateChannels(AudioSystem::ChannelCount) != AudioSystem::ChannelCount) {
        Log::Warning("No sound: the mixer could not make " +
                     std::to_string(AudioSystem::ChannelCount) +
                     " channels. The game runs silent.");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMixerBackend>();
}

}  // namespace engine
