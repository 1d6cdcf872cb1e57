// A button of the rate-us dialog: opens it, picks a number of stars, submits or closes. Sits
// on the object of the UiButton it listens to, inside the dialog whose RateUs it calls.
#pragma once

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace game {

enum class RateUsAction { Open, Star, Submit, Close };

class RateUsButton : public engine::Behaviour {
public:
    // Designer fields
    RateUsAction action = RateUsAction::Star;
    int32_t stars = 1;  // Star only: the star this button is [1, 5]

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;

private:
    void Press();
};

}  // namespace game
