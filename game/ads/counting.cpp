/*
 * Counts a designer-set number down to zero in a routine started once from Start, writing the
 * number to a label before each one-second wait.
 */
#include "game/ads/counting.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(counting);

void counting::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("countDownTimer", countDownTimer);
    fields.Field("countdowndisplay", countdowndisplay);
}

void counting::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    context.Require("countdowndisplay", bool(countdowndisplay),
                    "not set: name the label that shows the count");
}

void counting::Start() {
    StartRoutine(CountDown());
}

engine::Routine counting::CountDown() {
    // From 3 the label reads 3, 2, 1 for a second each; the field then reaches 0 and the loop ends
    // before writing it. A start of 0 or less leaves the label's text untouched.
    while (countDownTimer > 0) {
        if (engine::UiText* label = countdowndisplay.Get()) {
            label->SetText(std::to_string(countDownTimer));
        }
        co_await engine::WaitForSeconds(1.0f);
        countDownTimer -= 1;
    }
}

}  // namespace game
