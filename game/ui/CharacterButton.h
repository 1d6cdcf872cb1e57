// A select or get button of the character screen: a tap selects its character, or asks for
// the rewarded advert that unlocks it. Sits on the object of the UiButton it listens to,
// inside the screen whose selection_char it calls.
#pragma once

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace game {

enum class CharacterButtonAction { Select, Get };

class CharacterButton : public engine::Behaviour {
public:
    // Designer fields
    CharacterButtonAction action = CharacterButtonAction::Select;
    int32_t character = 0;  // index into the screen's characterMesh [0, count)

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;

private:
    void Press();
};

}  // namespace game
