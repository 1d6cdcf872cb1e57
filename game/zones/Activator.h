// A zone that shows an object while the player stands in it (a hint, a panel).
#pragma once

#include "engine/core/SceneObject.h"
#include "game/zones/Interactable.h"

namespace game {

class Activator : public Interactable {
public:
    // Designer fields
    engine::ObjectRef linkedObject;  // shown while the player is inside

    void OnPlayerEnter() override;
    void OnPlayerExit() override;

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
};

}  // namespace game
