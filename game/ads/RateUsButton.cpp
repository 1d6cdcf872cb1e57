/*
 * Turns a tap on the UiButton beside it into one call on the closest RateUs found through its
 * parents. Awake makes the subscription, and Press looks the dialog up at each tap and picks the
 * call by action, so the button keeps no state beyond its two designer fields.
 */
#include "game/ads/RateUsButton.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/ui/UiButton.h"
#include "game/ads/RateUs.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(RateUsButton);

namespace {
// The names stand in the order of RateUsAction, Open first and Close last; change both together.
// The list is static, so the returned reference stays valid.
const std::vector<std::string_view>& ActionNames() {
    static const std::vector<std::string_view> names{"Open", "Star", "Submit", "Close"};
    return names;
}
}  // namespace

void RateUsButton::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("action", action, ActionNames());
    fields.Field("stars", stars);
}

void RateUsButton::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (Owner().GetComponentInParent<RateUs>() == nullptr) {
        context.Error("action",
                      "the button is not inside a rate-us dialog; put it under the "
                      "object with the RateUs it belongs to");
    }
    // Only a Star button reads its stars, so a Close button with stars 0 passes, while a Star
    // button with 0 or 6 is an error.
    if (action == RateUsAction::Star && (stars < 1 || stars > RateUs::MaxStars)) {
        context.Error("stars", "is " + std::to_string(stars) + "; a star button gives 1 to 5");
    }
}

void RateUsButton::Awake() {
    if (engine::UiButton* button = Owner().GetComponent<engine::UiButton>()) {
        button->OnClick.Subscribe(*this, [this] { Press(); });
    } else {
        engine::Log::Warning("RateUsButton on " + Owner().Path() +
                             " has no UiButton beside it; add one so a tap reaches it.");
    }
}

void RateUsButton::Press() {
    RateUs* dialog = Owner().GetComponentInParent<RateUs>();
    if (dialog == nullptr) {
        engine::Log::Warning("RateUsButton on " + Owner().Path() +
                             " is not inside a rate-us dialog; the tap does nothing.");
        return;
    }
    switch (action) {
        case RateUsAction::Open:
            dialog->RatePanel();
            break;
        case RateUsAction::Star:
            // RateGame clamps the number itself, so a value that failed validation still lights at
            // most five stars.
            dialog->RateGame(stars);
            break;
        case RateUsAction::Submit:
            dialog->Submit();
            break;
        case RateUsAction::Close:
            dialog->Rateclose();
            break;
    }
}

}  // namespace game
