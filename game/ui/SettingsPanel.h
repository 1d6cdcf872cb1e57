// The player's sound settings: music and sound effects, each on or off, kept in the settings
// store and applied as gains at the mixer, under the volumes the audio manager sets, so its
// fades run as they always do and only what is heard is scaled.
//
// Settings store keys (integers; missing means on):
//   "MusicOn"  1 plays the music, 0 mutes it
//   "SoundOn"  1 plays the sound effects (and footsteps), 0 mutes them
#pragma once

#include <string_view>

#include "engine/audio/AudioSystem.h"

namespace game {

class SettingsPanel {
public:
    static constexpr std::string_view MusicOnKey = "MusicOn";
    static constexpr std::string_view SoundOnKey = "SoundOn";

    // Whether the player has `group` on; anything but a stored 0 counts as on.
    static bool IsOn(engine::AudioGroup group);
    // Keeps the choice and applies it at once.
    static void SetOn(engine::AudioGroup group, bool on);
    // Sets both gains of the running mixer from the store: the app calls it at start, before
    // the first scene plays its music.
    static void ApplyStoredAudio();
};

}  // namespace game
