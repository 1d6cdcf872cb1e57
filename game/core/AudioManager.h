// Music and sound effects for the whole game. The first audio manager created survives every
// scene change; one in a later scene removes itself, so the music plays on across scenes.
#pragma once

#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/Tween.h"
#include "game/core/AudioID.h"

namespace game {

// One effect of the list: which identifier, which sound.
struct AudioData {
    AudioID id = AudioID::Money;
    engine::AssetRef<engine::AudioClip> clip;
    void DeclareFields(engine::FieldVisitor& fields);
};

class AudioManager : public engine::Behaviour {
public:
    static AudioManager* Instance() { return instance.Get(); }

    // Designer fields
    engine::Ref<engine::AudioSource> BGMPlayer;  // the music
    engine::Ref<engine::AudioSource> SFXPlayer;  // effects, as overlapping one-shots
    float fadeDuration = 0.75f;                  // seconds of each music fade
    std::vector<AudioData> SFXList;

    // Switches the music; the clip already requested plays on untouched.
    void PlayBGM(const engine::AudioClip* clip, bool loop, bool fade);
    // Plays an effect; with `pauseBGM` the music pauses for the effect's length.
    void PlaySFX(const engine::AudioClip* clip, bool pauseBGM);
    void PlaySFX(AudioID id, bool pauseBGM);
    const engine::AudioClip* CurrentBGM() const { return currentBGM; }

    void DeclareFields(engine::FieldVisitor& fields) override;
    // Each effect may be listed once: the lookup is keyed by it.
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;

private:
    static engine::Ref<AudioManager> instance;
    engine::Routine PlayBGMAsync(const engine::AudioClip* clip, bool loop, bool fade);
    engine::Routine UnPauseBGM(float delaySeconds);
    engine::Tween FadeMusic(float to);

    std::map<AudioID, AudioData> SFXLookup;
    const engine::AudioClip* currentBGM = nullptr;
    float originalBGMVolume = 1.0f;
};

}  // namespace game
