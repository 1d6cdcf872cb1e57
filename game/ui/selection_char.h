// The character-selection screen: one preview, lock, tick and pair of buttons per character;
// the first character is always owned, the others are unlocked by a rewarded advert. The
// choice is kept in the settings store ("index") and shown on the player in every restaurant.
//
// Settings store keys (integers; missing reads as 0):
//   "index"          the selected character index        [0, character count)
//   "ID"             the index a rewarded unlock was asked for
//   "<Charid>"       1 once that character is owned
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/ui/Character_Mesh.h"

namespace game {

class selection_char : public engine::Behaviour {
public:
    static constexpr std::string_view IndexKey = "index";
    static constexpr std::string_view IdKey = "ID";
    static constexpr std::string_view RewardType = "charreward";

    // The live screen; a destroyed one counts as absent.
    static selection_char* Instance() { return instance.Get(); }

    // Designer fields
    std::vector<engine::ObjectRef> Chars;       // preview of each character; the selected shows
    std::vector<Character_Mesh> characterMesh;  // one per character, in the order of Chars

    void rewardcharaf(int32_t id);  // a get button: asks for the rewarded advert
    void Get_Buttn();               // the reward: unlocks and selects the asked-for character
    void Select_Buttn(int32_t id);  // a select button

    // The selected index read when the screen was created.
    int32_t Index() const { return index; }

    // How a get button asks for the rewarded advert: the mediation service by default. Tests
    // put in one that grants at once, as a fast network may. Returns the previous request.
    using RewardedAdRequest = std::function<void()>;
    static RewardedAdRequest SetRewardedAdRequest(RewardedAdRequest request);

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;

private:
    // `stored` when it names a character, else 0 with a warning naming `key`.
    int32_t InRange(int32_t stored, std::string_view key) const;
    bool IsCharacter(int32_t id) const {
        return id >= 0 && static_cast<size_t>(id) < characterMesh.size();
    }
    // Shows the tick and preview of `id` only, and keeps it as the selection.
    void SelectOnly(int32_t id, std::string_view logPrefix);
    void ShowOwned(const Character_Mesh& character, bool owned);

    int32_t index = 0;

    static engine::Ref<selection_char> instance;
};

}  // namespace game
