// An audio source's clip and one-shots as voices of the audio system.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/AudioBackend_local.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// Turns calls on an audio source into requests to the shared AudioSystem, which owns the voices.
// The source remembers just one voice id, that of its own clip; one-shots are found again by
// asking the system for the voices started under this object's id. Play and PlayOneShot fetch the
// system with GetService, while the other methods do nothing, or answer as if silent, when no
// system exists. A remembered id may outlive its voice, because the system drops finished voices
// without telling the source, so each use looks the id up afresh.
STACKSERVE_REGISTER_COMPONENT(AudioSource);

namespace {
// The system, when one exists; queries never create it.
AudioSystem* ExistingSystem() {
    return Runtime::Exists() ? Runtime::Current().FindService<AudioSystem>() : nullptr;
}
}  // namespace

AudioSource::~AudioSource() {
    // Normally OnDisable has stopped everything; a source that is freed without its hooks
    // (a discarded scene build) must not leave sounds behind either.
    if (AudioSystem* system = ExistingSystem()) {
        // VoicesOf returns a list of ids by value, so Stop can erase voices from the system while
        // this loop runs.
        for (uint32_t voice : system->VoicesOf(Id())) {
            system->Stop(voice);
        }
    }
}

void AudioSource::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("clip", clip);
    fields.Field("loop", loop);
    fields.Field("volume", volume);
    fields.Field("playOnAwake", playOnAwake);
}

void AudioSource::SetClip(const AudioClip* value) {
    // Setting the clip already held returns early, so it neither interrupts nor restarts the
    // sound.
    if (value == clip.Get()) {
        return;
    }
    if (AudioSystem* system = ExistingSystem(); system && clipVoice != 0) {
        system->Stop(clipVoice);
    }
    clipVoice = 0;
    clip = AssetRef<AudioClip>(value, value != nullptr ? value->Name() : std::string());
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    if (AudioSystem* system = ExistingSystem(); system && clipVoice != 0) {
        system->SetVolume(clipVoice, volume);
    }
}

bool AudioSource::CanPlay(const char* what) const {
    if (!IsActiveAndEnabled()) {
        Log::Warning(std::string("Audio source on '") + Owner().Path() + "' cannot " + what +
                     ": it is inactive or disabled. Activate it first.");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanPlay("play")) {
        return;
    }
    if (!clip) {
        Log::Warning("Audio source on '" + Owner().Path() +
                     "' has no clip to play. Set its clip in content or with SetClip.");
        return;
    }
    AudioSystem& system = Runtime::Current().GetService<AudioSystem>();
    if (clipVoice != 0) {
        // The id may belong to a voice that has already ended; the system ignores ids it cannot
        // find.
        system.Stop(clipVoice);
    }
    // Start returns 0 when the sound is dropped, which leaves this source with no clip voice. The
    // loop flag is copied into the voice here.
    clipVoice = system.Start(*clip.Get(), Id(), false, loop, volume);
}

void AudioSource::Stop() {
    if (AudioSystem* system = ExistingSystem()) {
        for (uint32_t voice : system->VoicesOf(Id())) {
            system->Stop(voice);
        }
    }
    clipVoice = 0;
}

void AudioSource::Pause() {
    if (AudioSystem* system = ExistingSystem()) {
        for (uint32_t voice : system->VoicesOf(Id())) {
            system->Pause(voice);
        }
    }
}

void AudioSource::UnPause() {
    if (AudioSystem* system = ExistingSystem()) {
        for (uint32_t voice : system->VoicesOf(Id())) {
            system->Resume(voice);
        }
    }
}

bool AudioSource::IsPlaying() const {
    AudioSystem* system = ExistingSystem();
    // Ids start at 1, so a clipVoice of 0 finds nothing, just like the id of a voice that has
    // ended. While the system is suspended its voices are marked paused, so this is false and
    // IsPaused is true.
    const AudioSystem::Voice* voice = system ? system->Find(clipVoice) : nullptr;
    return voice != nullptr && !voice->paused;
}

bool AudioSource::IsPaused() const {
    AudioSystem* system = ExistingSystem();
    const AudioSystem::Voice* voice = system ? system->Find(clipVoice) : nullptr;
    return voice != nullptr && voice->paused;
}

float AudioSource::Time() const {
    AudioSystem* system = ExistingSystem();
    const AudioSystem::Voice* voice = system ? system->Find(clipVoice) : nullptr;
    return voice != nullptr ? static_cast<float>(voice->position) : 0.0f;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!CanPlay("play a one-shot")) {
        return;
    }
    // The voice id is not kept, so later volume changes on the source cannot reach this sound. The
    // product is clamped in Start: volume 0.5 with scale 3 gives 1.5 and plays at 1.
    Runtime::Current().GetService<AudioSystem>().Start(oneShot, Id(), true, false,
                                                       volume * std::max(volumeScale, 0.0f));
}

void AudioSource::Awake() {
    // A volume loaded from content is written straight to the field and skips the clamp in
    // SetVolume, so the range is enforced here.
    if (volume < 0.0f || volume > 1.0f) {
        const float clamped = std::clamp(volume, 0.0f, 1.0f);
        char text[96];
        std::snprintf(text, sizeof text, "volume %g is outside [0, 1]; using %g.", volume, clamped);
        Log::Warning("Audio source on '" + Owner().Path() + "': " + text);
        volume = clamped;
    }
}

void AudioSource::OnEnable() {
    // Testing the clip first keeps a source without one from logging Play's warning each time it
    // is enabled.
    if (playOnAwake && clip) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
