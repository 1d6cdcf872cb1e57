// The pre-advert countdown label: from its start it shows countDownTimer, then one less each
// second, and stops on 1. It runs once per label; hiding and showing it does not restart it.
#pragma once

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace game {

class counting : public engine::Behaviour {
public:
    // Designer fields
    int32_t countDownTimer = 0;                    // whole seconds to count down from
    engine::Ref<engine::UiText> countdowndisplay;  // where the count shows

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;

private:
    engine::Routine CountDown();
};

}  // namespace game
