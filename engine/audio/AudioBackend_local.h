// The interface between the audio system and a backend (the sound device through SDL_mixer,
// or the silent recorder), and the voice record they share. Private to engine/audio; SDL
// stays inside SdlMixerBackend.cpp.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"

namespace engine {

// One playing sound. The system owns the record and keeps its position on the frame clock;
// the backend makes it heard.
struct AudioSystem::Voice {
    uint32_t id = 0;
    const AudioClip* clip = nullptr;
    ObjectId source;
    bool oneShot = false;
    bool loop = false;
    bool paused = false;
    bool pausedBySuspension = false;  // resumed when the suspension ends
    float volume = 1.0f;              // [0, 1], as the source set it
    float heard = 1.0f;     // [0, 1], volume times its group's gain: what the backend plays
    double position = 0.0;  // seconds into the clip
    int channel = -1;       // the backend's channel, -1 where it has none
};

class AudioBackend {
public:
    using Voice = AudioSystem::Voice;
    virtual ~AudioBackend() = default;

    virtual AudioBackendKind Kind() const = 0;
    // Backends play a voice at `heard`, never at `volume`.
    // Starts the voice's clip from its beginning at its heard volume, setting its channel; false
    // when the backend cannot play it now (every channel busy), after logging why.
    virtual bool Start(Voice& voice) = 0;
    virtual void Stop(const Voice& voice) = 0;    // halted before its end
    virtual void Finish(const Voice& voice) = 0;  // reached its end by the frame clock
    virtual void Pause(const Voice& voice) = 0;
    virtual void Resume(const Voice& voice) = 0;
    virtual void SetVolume(const Voice& voice) = 0;
    // False once the device has let the sound go by itself, ahead of the frame clock.
    virtual bool IsSounding(const Voice& voice) const = 0;

    // What the silent backend recorded; nullptr on a device.
    virtual const std::vector<AudioEvent>* Record() const { return nullptr; }
    virtual void ClearRecord() {}
};

std::unique_ptr<AudioBackend> MakeSilentBackend();
// The sound device; nullptr, with one warning logged, when it cannot be opened.
std::unique_ptr<AudioBackend> OpenSdlMixerBackend();

}  // namespace engine
