/*
 * Plays music through one source and effects through another, with optional fades between tracks
 * and an optional pause of the music during an effect. Awake settles which manager survives, then
 * stores the normal music volume and builds the lookup that PlaySFX reads by identifier. The
 * waiting is done in routines, which test the music source again before using it after a wait,
 * since it may be gone by then. FadeMusic drives the volume for both routines.
 */
#include "game/core/AudioManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(AudioManager);

engine::Ref<AudioManager> AudioManager::instance;

namespace {
const std::vector<std::string_view>& AudioIdNames() {
    // The order must match the AudioID values, because an id is used directly as an index: Kaching
    // is 5, the sixth name.
    static const std::vector<std::string_view> names{"Money", "Pop",     "Trash",
                                                     "Bin",   "Magical", "Kaching"};
    return names;
}
}  // namespace

void AudioData::DeclareFields(engine::FieldVisitor& fields) {
    fields.Field("id", id, AudioIdNames());
    fields.Field("clip", clip);
}

void AudioManager::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("BGMPlayer", BGMPlayer);
    fields.Field("SFXPlayer", SFXPlayer);
    fields.Field("fadeDuration", fadeDuration);
    fields.Field("SFXList", SFXList);
}

void AudioManager::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    std::map<AudioID, size_t> firstEntry;
    for (size_t index = 0; index < SFXList.size(); ++index) {
        const AudioID id = SFXList[index].id;
        auto [first, fresh] = firstEntry.emplace(id, index);
        if (!fresh) {
            context.Error("SFXList[" + std::to_string(index) + "].id",
                          "the effect " + std::string(AudioIdNames()[static_cast<size_t>(id)]) +
                              " is already listed at SFXList[" + std::to_string(first->second) +
                              "]; list each effect once");
        }
    }
}

void AudioManager::Awake() {
    if (instance) {
        engine::Destroy(Owner());  // the manager of an earlier scene stays
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(Owner());
    if (BGMPlayer) {
        // Read before this manager starts a fade, while the source still has its normal volume;
        // fades in return to this value.
        originalBGMVolume = BGMPlayer->Volume();
    }
    for (const AudioData& entry : SFXList) {
        if (!SFXLookup.emplace(entry.id, entry).second) {
            engine::Log::Error("AudioManager on '" + Owner().Path() + "': the effect " +
                               std::string(AudioIdNames()[static_cast<size_t>(entry.id)]) +
                               " is listed twice; the first entry is used.");
        }
    }
}

void AudioManager::PlayBGM(const engine::AudioClip* clip, bool loop, bool fade) {
    if (clip == nullptr || clip == currentBGM) {
        return;
    }
    // Set before the routine starts, so a repeated request for this clip during the fade does not
    // restart it.
    currentBGM = clip;
    StartRoutine(PlayBGMAsync(clip, loop, fade));
}

// Needs a live BGMPlayer, which callers check first. It starts from the current volume, so a
// half-faded track does not jump.
engine::Tween AudioManager::FadeMusic(float to) {
    engine::AudioSource& music = *BGMPlayer;
    engine::Ref<engine::AudioSource> target(music);
    return engine::Tweens::Float(music, music.Volume(), to, fadeDuration, [target](float volume) {
        if (engine::AudioSource* source = target.Get()) {
            source->SetVolume(volume);
        }
    });
}

engine::Routine AudioManager::PlayBGMAsync(const engine::AudioClip* clip, bool loop, bool fade) {
    if (!BGMPlayer) {
        co_return;
    }
    if (fade) {
        // With the default fadeDuration, the clip is swapped after 0.75 s and full volume is
        // reached after about 1.5 s.
        co_await engine::WaitFor(FadeMusic(0.0f));
    }
    if (!BGMPlayer) {
        co_return;
    }
    BGMPlayer->SetClip(clip);
    BGMPlayer->SetLoop(loop);
    BGMPlayer->Play();
    if (fade) {
        co_await engine::WaitFor(FadeMusic(originalBGMVolume));
    }
}

void AudioManager::PlaySFX(const engine::AudioClip* clip, bool pauseBGM) {
    if (clip == nullptr) {
        return;
    }
    if (pauseBGM && BGMPlayer) {
        BGMPlayer->Pause();
        StartRoutine(UnPauseBGM(clip->Length()));
    }
    if (SFXPlayer) {
        SFXPlayer->PlayOneShot(*clip);
    }
}

void AudioManager::PlaySFX(AudioID id, bool pauseBGM) {
    auto found = SFXLookup.find(id);
    // An effect missing from the list stays silent, and so does one without a clip, which the
    // other overload turns away.
    if (found != SFXLookup.end()) {
        PlaySFX(found->second.clip.Get(), pauseBGM);
    }
}

engine::Routine AudioManager::UnPauseBGM(float delaySeconds) {
    co_await engine::WaitForSeconds(delaySeconds);
    if (!BGMPlayer) {
        co_return;
    }
    // Silenced before it resumes so that the music rises from nothing: after a 2 s effect and the
    // default fade, it is back at full volume at about 2.75 s.
    BGMPlayer->SetVolume(0.0f);
    BGMPlayer->UnPause();
    FadeMusic(originalBGMVolume);
}

}  // namespace game
