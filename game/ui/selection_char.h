// The character-selection screen: one preview, lock, tick and pair of buttons per character;
// the first character is always owned, the others are unlocked by a rewarded advert. The
// choice is kept in the settings store ("index") and shown on the player in every restaurant.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace game {

class selection_char : public engine::Behaviour {
public:
    // The live screen; a destroyed one counts as absent.
    static selection_char* Instance() { return instance.Get(); }

    void rewardcharaf(int32_t id);  // a get button: asks for the rewarded advert
    void Get_Buttn();               // the reward: unlocks and selects the asked-for character
    void Select_Buttn(int32_t id);  // a select button

    // Hooks
    void Awake() override;

private:
    static engine::Ref<selection_char> instance;
};

}  // namespace game
