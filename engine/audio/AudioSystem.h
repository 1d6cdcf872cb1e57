// The game's sound: plays clips for audio sources on one backend chosen at start-up (SDL_mixer
// on the sound device, or silent for tests and headless runs) and moves every playing sound on
// with the frame's unscaled time, so pausing the game with a time scale of 0 keeps the music.
// While the runtime is suspended (an advert covers the game) every sound is paused, music
// included, as on a phone, and picks up where it was once the game resumes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class AudioBackend;
class AudioClip;

enum class AudioBackendKind {
    Silent,    // no device; records what it is asked to do (tests, headless runs)
    SdlMixer,  // the sound device, through SDL_mixer
};

// The two groups the player can turn down. A source's own looping clip is music; everything
// else (one-shots, clips that play once) is an effect.
enum class AudioGroup {
    Music,
    Effects,
};

enum class AudioEventKind {
    Played,  // a sound started from its beginning
    Paused,
    Resumed,
    Stopped,  // halted before its end
    Ended,    // a non-looping sound reached its end
};

// One entry of the silent backend's record.
struct AudioEvent {
    AudioEventKind kind;
    std::string clip;
    ObjectId source;  // the AudioSource that plays it
    bool oneShot = false;
    bool loop = false;
    float volume = 0.0f;  // [0, 1], at the time of the event, as the source set it
    float heard = 0.0f;   // [0, 1], what the device would play at: volume times group gain
};

// A sound that is playing or paused now.
struct PlayingSound {
    const AudioClip* clip;
    ObjectId source;
    bool oneShot;
    bool loop;
    bool paused;
    float volume;  // [0, 1], as the source set it
    float heard;   // [0, 1], what the device plays at now: volume times group gain
    float time;    // seconds into the clip
};

class AudioSystem final : public RuntimeService {
public:
    // Sounds at once; one asked for while every channel is busy is dropped, with a warning.
    static constexpr int ChannelCount = 32;

    // The backend each later AudioSystem opens. The app chooses once at start-up, before the
    // first sound; an AudioSystem that already exists keeps its backend. Default: Silent.
    static void UseBackend(AudioBackendKind kind);
    static AudioBackendKind ChosenBackend();

    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The backend in use: Silent when SDL_mixer was chosen but the device did not open.
    AudioBackendKind Backend() const;

    // Moves every unpaused sound on by `seconds`: a non-looping one ends at its clip's end, a
    // looping one wraps. The runtime calls it once a frame (draw phase) with the frame's
    // unscaled time; tests may call it directly.
    void Advance(float seconds);

    // Pauses every sound that plays (and any started meanwhile) until set back to false, which
    // resumes just those: a sound the game paused itself stays paused. The runtime's suspension
    // reaches it each frame at the draw phase; tests may call it directly.
    void SetSuspended(bool value);
    bool IsSuspended() const { return suspended; }

    // The player's gain for a group, [0, 1] (clamped), default 1. It scales every voice of the
    // group under the volume its source sets, at once and for later sounds, so a fade on a
    // source still runs over the source's own volume and only what is heard is scaled.
    void SetGain(AudioGroup group, float gain);
    float Gain(AudioGroup group) const;

    // Everything playing or paused, oldest first.
    std::vector<PlayingSound> Sounds() const;
    // The silent backend's record, oldest first; empty on a device.
    const std::vector<AudioEvent>& Events() const;
    void ClearEvents();

    struct Voice;  // one playing sound; see AudioBackend_local.h

private:
    friend class AudioSource;

    // For AudioSource. A voice id is never 0; 0 means "no sound" (dropped, or none).
    uint32_t Start(const AudioClip& clip, ObjectId source, bool oneShot, bool loop, float volume);
    void Stop(uint32_t voice);
    void Pause(uint32_t voice);
    void Resume(uint32_t voice);
    void SetVolume(uint32_t voice, float volume);
    const Voice* Find(uint32_t voice) const;
    // Every voice of `source`, its own clip and its one-shots.
    std::vector<uint32_t> VoicesOf(ObjectId source) const;

    Voice* FindVoice(uint32_t voice);
    float HeardVolume(const Voice& voice) const;
    void Remove(uint32_t voice);

    std::unique_ptr<AudioBackend> backend;
    std::vector<Voice> voices;  // oldest first
    uint32_t nextVoice = 1;
    float musicGain = 1.0f;    // [0, 1]
    float effectsGain = 1.0f;  // [0, 1]
    bool warnedFull = false;
    bool suspended = false;
};

}  // namespace engine
