/*
 * Passes a tap on the button beside it to the character screen, together with the index of its
 * character. Awake subscribes Press to the click, and Press looks the screen up anew each time, so
 * no pointer to it is kept between taps. Validate accepts only a screen among the parents, while
 * Press has a second way to find one.
 */
#include "game/ui/CharacterButton.h"

#include <string_view>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/ui/UiButton.h"
#include "game/ui/selection_char.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CharacterButton);

namespace {
const std::vector<std::string_view>& ActionNames() {
    static const std::vector<std::string_view> names{"Select", "Get"};
    return names;
}
}  // namespace

void CharacterButton::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("action", action, ActionNames());
    fields.Field("character", character);
}

void CharacterButton::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    const selection_char* screen = Owner().GetComponentInParent<selection_char>();
    if (screen == nullptr) {
        context.Error("character",
                      "the button is not inside a character screen; put it under "
                      "the object with the selection_char it belongs to");
    } else if (character < 0 || static_cast<size_t>(character) >= screen->characterMesh.size()) {
        // With 4 characters listed, indices 0 to 3 pass, and -1 or 4 is reported here.
        context.Error("character", "is " + std::to_string(character) + ", but the screen lists " +
                                       std::to_string(screen->characterMesh.size()) +
                                       " characters; use an index of its characterMesh");
    }
}

void CharacterButton::Awake() {
    if (engine::UiButton* button = Owner().GetComponent<engine::UiButton>()) {
        // Without a UiButton nothing subscribes, and Press is then never called.
        button->OnClick.Subscribe(*this, [this] { Press(); });
    } else {
        engine::Log::Warning("CharacterButton on " + Owner().Path() +
                             " has no UiButton beside it; add one so a tap reaches it.");
    }
}

void CharacterButton::Press() {
    selection_char* screen = Owner().GetComponentInParent<selection_char>();
    if (screen == nullptr) {
        // With no screen among the parents, the shared instance is tried; it can be null too,
        // hence the second check.
        screen = selection_char::Instance();
    }
    if (screen == nullptr) {
        engine::Log::Warning("CharacterButton on " + Owner().Path() +
                             ": no character screen is live; the tap does nothing.");
        return;
    }
    if (action == CharacterButtonAction::Select) {
        screen->Select_Buttn(character);
    } else {
        screen->rewardcharaf(character);
    }
}

}  // namespace game
