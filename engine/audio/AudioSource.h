// Plays audio clips from a scene object: its own clip (from the start, pause and resume,
// stop, loop, volume) and overlapping one-shots. Deactivating, disabling or destroying the
// source stops everything it plays.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    ~AudioSource() override;

    // Designer fields: clip, loop, volume, playOnAwake.
    void DeclareFields(FieldVisitor& fields) override;

    // A different clip (or none) stops the one playing.
    void SetClip(const AudioClip* value);
    const AudioClip* Clip() const { return clip.Get(); }
    // Read when Play starts; a change while the clip plays applies from the next Play.
    void SetLoop(bool value) { loop = value; }
    bool Loop() const { return loop; }
    // [0, 1], clamped. Applies at once to the clip playing, so a fade can step it every frame;
    // a one-shot keeps the volume it started with.
    void SetVolume(float value);
    float Volume() const { return volume; }

    // The clip from its beginning, restarted if it was playing. An inactive source, or one
    // without a clip, plays nothing and logs a warning.
    void Play();
    // Stop, Pause and UnPause act on the clip and on the one-shots still sounding.
    void Stop();
    void Pause();            // where they are
    void UnPause();          // from where they were paused
    bool IsPlaying() const;  // the clip is playing and not paused
    bool IsPaused() const;
    float Time() const;  // seconds into the clip; 0 when it neither plays nor is paused

    // Plays `oneShot` over anything else, independent of the source's clip, at `volumeScale`
    // (>= 0) times the source's volume now, clamped to [0, 1].
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);

    // Hooks
    void Awake() override;
    void OnEnable() override;  // plays the clip when playOnAwake is set
    void OnDisable() override;

private:
    bool CanPlay(const char* what) const;

    AssetRef<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;  // [0, 1]
    bool playOnAwake = false;

    uint32_t clipVoice = 0;  // the system's voice playing `clip`; 0 for none
};

}  // namespace engine
