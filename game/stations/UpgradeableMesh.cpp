/*
 * Replaces the model drawn by the renderer on the same object, picking it from a list by unlock
 * level. Awake looks the renderer up once and ApplyUpgrade relies on it, so an upgrade applied
 * before Awake logs a warning and changes nothing.
 */
#include "game/stations/UpgradeableMesh.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(UpgradeableMesh);

void UpgradeableMesh::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("upgradeMeshes", upgradeMeshes);
}

void UpgradeableMesh::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (Owner().GetComponent<engine::MeshRenderer>() == nullptr) {
        context.Error("upgradeMeshes",
                      "an upgradeable part swaps the model of its own MeshRenderer: add one to "
                      "this object");
    }
}

void UpgradeableMesh::Awake() {
    meshFilter = Owner().GetComponent<engine::MeshRenderer>();
}

void UpgradeableMesh::ApplyUpgrade(int32_t unlockLevel) {
    const auto available = static_cast<int32_t>(upgradeMeshes.size());
    // Level 1 has no entry, so the range is 2 to size + 1. With 3 models, levels 2, 3 and 4 take
    // entries 0, 1 and 2, while 1 and 5 stop here; with an empty list every level does.
    if (unlockLevel < 2 || unlockLevel >= available + 2) {
        engine::Log::Warning(
            "The unlock level exceeds the available upgrade meshes. Please ensure that the "
            "unlock level is within the valid range.");
        return;
    }
    engine::MeshRenderer* renderer = meshFilter.Get();
    if (renderer == nullptr) {
        engine::Log::Warning("UpgradeableMesh on " + Owner().Path() +
                             " has no MeshRenderer to swap; it keeps its look.");
        return;
    }
    renderer->SetModel(upgradeMeshes[static_cast<size_t>(unlockLevel - 2)].Name());
}

}  // namespace game
