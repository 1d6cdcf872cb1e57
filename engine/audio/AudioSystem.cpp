// Voices on the frame clock, over whichever backend was chosen.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend_local.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Keeps the list of voices and moves their positions on by frame time, while a backend makes them
// heard. Each draw phase first passes on the runtime's suspension and then advances the voices,
// removing those that have ended. Calls from audio sources change a voice's record and tell the
// backend in the same step, so the two stay in agreement. A voice's heard volume is derived from
// its own volume and its group's gain, and is worked out again whenever either changes.
AudioBackendKind chosenBackend = AudioBackendKind::Silent;
// Frame times add up in steps of 1/60 s; this keeps a clip of exactly n frames from running
// one frame over by rounding.
constexpr double EndTolerance = 1e-6;
}  // namespace

void AudioSystem::UseBackend(AudioBackendKind kind) {
    chosenBackend = kind;
}

AudioBackendKind AudioSystem::ChosenBackend() {
    return chosenBackend;
}

AudioSystem::AudioSystem(Runtime& runtime) {
    if (chosenBackend == AudioBackendKind::SdlMixer) {
        backend = OpenSdlMixerBackend();
    }
    // Covers both the silent choice and a device that failed to open, so backend is never null
    // after construction.
    if (!backend) {
        backend = MakeSilentBackend();
    }
    // The draw phase runs no game code, so this service may be created lazily from any game
    // hook without adding to the handler list of a phase being walked.
    runtime.AddPhaseHandler(FramePhase::Draw, [this, &runtime] {
        // Suspension is applied before time moves, so voices paused by it do not advance in the
        // frame it begins, and resumed ones advance in the frame it ends.
        SetSuspended(runtime.IsSuspended());
        Advance(runtime.GetClock().unscaledDeltaTime);
    });
}

AudioSystem::~AudioSystem() {
    for (const Voice& voice : voices) {
        backend->Stop(voice);
    }
}

AudioBackendKind AudioSystem::Backend() const {
    return backend->Kind();
}

void AudioSystem::Advance(float seconds) {
    // A negative step counts as 0, so positions never run backwards here.
    const double step = std::max(0.0f, seconds);
    // Ended ids are collected and removed after the loop, since erasing from the vector would
    // invalidate the iteration.
    std::vector<uint32_t> ended;
    for (Voice& voice : voices) {
        if (voice.paused) {
            continue;
        }
        const double length = voice.clip->Length();
        voice.position += step;
        // Checked ahead of the clock, and for loops too: a voice the device has let go is dropped
        // without Finish, as there is nothing left to end.
        if (!backend->IsSounding(voice)) {
            ended.push_back(voice.id);
        } else if (voice.loop) {
            // Keeps the overshoot, so a 2 s loop at 1.99 s stepped by 0.02 s lands on 0.01 s. An
            // empty clip stays at 0, because fmod by zero gives NaN.
            voice.position = length > 0.0 ? std::fmod(voice.position, length) : 0.0;
        } else if (voice.position >= length - EndTolerance) {
            backend->Finish(voice);
            ended.push_back(voice.id);
        }
    }
    for (uint32_t id : ended) {
        Remove(id);
    }
}

std::vector<PlayingSound> AudioSystem::Sounds() const {
    std::vector<PlayingSound> sounds;
    for (const Voice& voice : voices) {
        sounds.push_back({voice.clip, voice.source, voice.oneShot, voice.loop, voice.paused,
                          voice.volume, voice.heard, static_cast<float>(voice.position)});
    }
    return sounds;
}

const std::vector<AudioEvent>& AudioSystem::Events() const {
    // Returned by reference when the backend keeps no record, so it has to outlive the call.
    static const std::vector<AudioEvent> none;
    const std::vector<AudioEvent>* record = backend->Record();
    return record != nullptr ? *record : none;
}

void AudioSystem::ClearEvents() {
    backend->ClearRecord();
}

void AudioSystem::SetSuspended(bool value) {
    if (value == suspended) {
        return;
    }
    suspended = value;
    for (Voice& voice : voices) {
        // Voices the game has already paused are left unflagged, which is how the resuming branch
        // knows to pass them over.
        if (suspended && !voice.paused) {
            voice.paused = true;
            voice.pausedBySuspension = true;
            backend->Pause(voice);
        } else if (!suspended && voice.pausedBySuspension) {
            voice.paused = false;
            voice.pausedBySuspension = false;
            backend->Resume(voice);
        }
    }
}

// ---- Group gains --------------------------------------------------------------------------

void AudioSystem::SetGain(AudioGroup group, float gain) {
    // std::clamp lets NaN through, and it would then spread to the heard volume of every voice in
    // the group.
    if (std::isnan(gain)) {
        Log::Warning("Audio gain NaN ignored; pass a gain in [0, 1].");
        return;
    }
    (group == AudioGroup::Music ? musicGain : effectsGain) = std::clamp(gain, 0.0f, 1.0f);
    for (Voice& voice : voices) {
        const float heard = HeardVolume(voice);
        // Voices of the other group come out unchanged, so the backend is not called for them.
        if (heard != voice.heard) {
            voice.heard = heard;
            backend->SetVolume(voice);
        }
    }
}

float AudioSystem::Gain(AudioGroup group) const {
    return group == AudioGroup::Music ? musicGain : effectsGain;
}

float AudioSystem::HeardVolume(const Voice& voice) const {
    // Uses the loop flag the voice started with. With volume 0.5 and a music gain of 0.4, a
    // looping clip is heard at 0.2, while a one-shot follows the effects gain.
    const bool music = voice.loop && !voice.oneShot;
    return voice.volume * (music ? musicGain : effectsGain);
}

// ---- Voices -------------------------------------------------------------------------------

uint32_t AudioSystem::Start(const AudioClip& clip, ObjectId source, bool oneShot, bool loop,
                            float volume) {
    // Paused voices count towards the limit as well. The warning is logged once in the system's
    // lifetime, though later sounds are still dropped.
    if (voices.size() >= static_cast<size_t>(ChannelCount)) {
        if (!warnedFull) {
            Log::Warning("Sound '" + clip.Name() + "' dropped: " + std::to_string(ChannelCount) +
                         " sounds are already playing. Stop finished loops or use fewer "
                         "overlapping one-shots.");
            warnedFull = true;
        }
        return 0;
    }
    Voice voice;
    voice.id = nextVoice++;
    voice.clip = &clip;
    voice.source = source;
    voice.oneShot = oneShot;
    voice.loop = loop;
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    voice.heard = HeardVolume(voice);
    // The backend fills in the voice's channel, so this must come before the record is copied into
    // the list.
    if (!backend->Start(voice)) {
        return 0;
    }
    // A channel the device let go of before the frame clock noticed may have been handed to
    // this voice: the old record must not steer it any more.
    if (voice.channel >= 0) {
        // The old record is erased without a backend Stop, which would be aimed at the channel the
        // new sound now uses. The new voice is not in the list yet and so cannot match itself.
        // Channel -1 is excluded above, or voices without a channel would all erase one another.
        std::erase_if(voices, [&](const Voice& other) { return other.channel == voice.channel; });
    }
    voices.push_back(voice);
    if (suspended) {
        // Nothing sounds behind an advert; it plays from here once the game resumes.
        Voice& added = voices.back();
        added.paused = true;
        added.pausedBySuspension = true;
        backend->Pause(added);
    }
    return voice.id;
}

void AudioSystem::Stop(uint32_t id) {
    if (Voice* voice = FindVoice(id)) {
        backend->Stop(*voice);
        Remove(id);
    }
}

void AudioSystem::Pause(uint32_t id) {
    // Only a voice that is running reaches the backend, so pausing twice sends one Pause.
    if (Voice* voice = FindVoice(id); voice && !voice->paused) {
        voice->paused = true;
        backend->Pause(*voice);
    } else if (voice != nullptr) {
        voice->pausedBySuspension = false;  // the game wants it paused after the advert too
    }
}

void AudioSystem::Resume(uint32_t id) {
    if (Voice* voice = FindVoice(id); voice && voice->paused) {
        // The voice stays paused for now, and the flag makes SetSuspended(false) resume it, even
        // if the game had paused it before the suspension.
        if (suspended) {
            voice->pausedBySuspension = true;  // resumes with the game, not behind the advert
            return;
        }
        voice->paused = false;
        backend->Resume(*voice);
    }
}

void AudioSystem::SetVolume(uint32_t id, float volume) {
    if (Voice* voice = FindVoice(id)) {
        voice->volume = std::clamp(volume, 0.0f, 1.0f);
        voice->heard = HeardVolume(*voice);
        backend->SetVolume(*voice);
    }
}

const AudioSystem::Voice* AudioSystem::Find(uint32_t id) const {
    // The returned pointer refers into the vector, so it holds only until a voice is next added or
    // removed.
    for (const Voice& voice : voices) {
        if (voice.id == id) {
            return &voice;
        }
    }
    return nullptr;
}

AudioSystem::Voice* AudioSystem::FindVoice(uint32_t id) {
    // The cast is sound because this method is non-const, so the voices themselves are not const.
    return const_cast<Voice*>(static_cast<const AudioSystem*>(this)->Find(id));
}

std::vector<uint32_t> AudioSystem::VoicesOf(ObjectId source) const {
    std::vector<uint32_t> ids;
    for (const Voice& voice : voices) {
        if (voice.source == source) {
            ids.push_back(voice.id);
        }
    }
    return ids;
}

void AudioSystem::Remove(uint32_t id) {
    // Erasing keeps the order of the rest, so the list stays oldest first. An unknown id removes
    // nothing.
    std::erase_if(voices, [id](const Voice& voice) { return voice.id == id; });
}

}  // namespace engine
