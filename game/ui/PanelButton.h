// A button that opens or closes a panel: the upgrade button beside the balance, and the
// panel's own close button. Sits on the object of the UiButton it listens to.
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"

namespace game {

class PanelButton : public engine::Behaviour {
public:
    // Designer fields
    engine::ObjectRef panel;  // the panel's root object, shown or hidden whole
    bool opens = true;        // true: a click shows the panel; false: it hides it

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;

private:
    void Press();
};

}  // namespace game
