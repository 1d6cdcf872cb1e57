// One part of a station's model that looks bigger at higher levels: level 1 is the part's own
// model, level 2 the first of `upgradeMeshes`, level 3 the second, and so on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"

namespace game {

class UpgradeableMesh : public engine::Behaviour {
public:
    // Designer fields
    std::vector<engine::AssetRef<engine::Model>> upgradeMeshes;  // entry 0 is level 2

    // Swaps the part's model for level `unlockLevel` [>= 2]; past the last model the current
    // one stays, with a warning.
    void ApplyUpgrade(int32_t unlockLevel);

    void DeclareFields(engine::FieldVisitor& fields) override;
    // The part's own renderer is what gets swapped.
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;

private:
    engine::Ref<engine::MeshRenderer> meshFilter;  // on the same object, found on creation
};

}  // namespace game
