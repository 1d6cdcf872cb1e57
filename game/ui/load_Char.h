// Shows the selected character on the player: of the player's alternative models, the one at
// the stored "index" is shown and every other hidden. It reads the setting every frame, so a
// choice made on the selection screen shows from the next frame, in every restaurant.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace game {

class load_Char : public engine::Behaviour {
public:
    // Designer fields
    std::vector<engine::ObjectRef> charModels;  // by character index, as the selection screen

    // The model index shown now; -1 before the first frame.
    int32_t Shown() const { return shown; }

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Update() override;

private:
    void ShowStored();

    int32_t shown = -1;
    int32_t warnedAbout = -1;  // the last bad stored index warned about, so it is said once
};

}  // namespace game
