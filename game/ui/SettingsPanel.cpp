/*
 * Keeps two on/off choices in the settings store and turns them into mixer gains of 1 or 0. The
 * store is the only state, so each question reads it again.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/core/Runtime.h"
#include "engine/platform/SettingsStore.h"

namespace game {

namespace {
std::string_view KeyOf(engine::AudioGroup group) {
    return group == engine::AudioGroup::Music ? SettingsPanel::MusicOnKey
                                              : SettingsPanel::SoundOnKey;
}

void Apply(engine::AudioGroup group, bool on) {
    // With no runtime there is no mixer to set; a choice made then is still stored, and
    // ApplyStoredAudio can apply it later.
    if (engine::Runtime::Exists()) {
        engine::Runtime::Current().GetService<engine::AudioSystem>().SetGain(group,
                                                                             on ? 1.0f : 0.0f);
    }
}
}  // namespace

bool SettingsPanel::IsOn(engine::AudioGroup group) {
    return engine::SettingsStore::Shared().GetInt(KeyOf(group), 1) != 0;
}

void SettingsPanel::SetOn(engine::AudioGroup group, bool on) {
    engine::SettingsStore::Shared().SetInt(KeyOf(group), on ? 1 : 0);
    Apply(group, on);
}

void SettingsPanel::ApplyStoredAudio() {
    for (engine::AudioGroup group : {engine::AudioGroup::Music, engine::AudioGroup::Effects}) {
        Apply(group, IsOn(group));
    }
}

}  // namespace game
