/*
 * Keeps a purchase hidden until it is bought and carries it through its levels. Awake gathers the
 * upgradeable models and hides the object; each Unlock then raises the level, shows the object or
 * swaps its models, has the derived class recompute its figures and, if asked, punches the models'
 * scale.
 */
#include "game/stations/Unlockable.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/stations/UpgradeableMesh.h"

namespace game {

// A plain purchase (a counter stack bought before its counter) needs no derived station.
STACKSERVE_REGISTER_COMPONENT(Unlockable);

namespace {
constexpr float PunchSeconds = 0.3f;
constexpr int PunchVibrato = 10;
constexpr float PunchElasticity = 1.0f;
}  // namespace

void Unlockable::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("buyingPoint", buyingPoint);
    fields.Field("punchScale", punchScale);
}

void Unlockable::Awake() {
    // Emptied first so that a repeated Awake does not list a model twice.
    upgradeableMeshes.clear();
    for (UpgradeableMesh* mesh : Owner().GetComponentsInChildren<UpgradeableMesh>(true)) {
        upgradeableMeshes.emplace_back(mesh);
    }
    Owner().SetActive(false);
}

void Unlockable::Unlock(bool animate) {
    // Raised before anything else, because the model swap and UpdateStats both read the new level.
    // Level 1 only shows the object; models are swapped from level 2 on.
    unlockLevel += 1;
    if (unlockLevel < 2) {
        Owner().SetActive(true);
    } else {
        for (const auto& entry : upgradeableMeshes) {
            if (UpgradeableMesh* mesh = entry.Get()) {
                mesh->ApplyUpgrade(unlockLevel);
            }
        }
    }
    UpdateStats();
    if (!animate) {
        return;
    }
    for (const auto& entry : upgradeableMeshes) {
        UpgradeableMesh* mesh = entry.Get();
        if (mesh == nullptr) {
            continue;
        }
        engine::SceneObject& part = mesh->Owner();
        engine::ObjectRef target(&part);
        // A punch cut short (another unlock, a scene change) still leaves the part its size.
        engine::Tweens::PunchScale(part, punchScale, PunchSeconds, PunchVibrato, PunchElasticity)
            .OnComplete([target]() {
                if (engine::SceneObject* object = target.Get()) {
                    // The scale is set to 1, not to what it was before the punch, so each
                    // upgradeable model must be built for a local scale of 1.
                    object->GetTransform().SetLocalScale(engine::Vector3(1.0f));
                }
            });
    }
}

engine::Vector3 Unlockable::GetBuyingPoint() const {
    return GetTransform().TransformPoint(buyingPoint);
}

}  // namespace game
