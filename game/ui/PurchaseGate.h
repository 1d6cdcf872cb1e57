// Keeps an object hidden until the restaurant has made enough purchases: the UPGRADE button
// waits until the counter, the first machine and the first table are bought, so the starting
// money cannot all go on upgrades before the restaurant can earn any. Sits on an object that
// stays active (the canvas), since it shows and hides another.
#pragma once

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace game {

class PurchaseGate : public engine::Behaviour {
public:
    // Designer fields
    engine::ObjectRef target;  // shown from `purchases` on, hidden before
    int32_t purchases = 3;     // purchases made (the record's UnlockCount) that show it

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;
    void OnDestroy() override;

private:
    void Apply(int32_t made);
};

}  // namespace game
