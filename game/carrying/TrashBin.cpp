/*
 * Takes items off carried stacks and sends them through the air and back to the pool. Update
 * serves the player on a countdown, while ThrowToBin serves callers that pick their own moment;
 * both take the top item with RemoveFromStack and hand it to Throw. The jump's completion then
 * passes the item to the pool manager. During the flight the item is in neither stack nor pool, so
 * that completion is what makes it available again.
 */
#include "game/carrying/TrashBin.h"

#include <cmath>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/AudioManager.h"
#include "game/core/PoolManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(TrashBin);

namespace {
constexpr float JumpPower = 5.0f;
constexpr float JumpSeconds = 0.5f;
constexpr float EmployeeThrowRise = 1.0f;  // world units above the bin's origin

void PlayEffect(AudioID id) {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(id, false);
    }
}

// Back to the pool of its own name ("Food" for food); without a pool it is only hidden.
void ReturnToPool(engine::SceneObject& item) {
    if (PoolManager* pools = PoolManager::Instance()) {
        pools->ReturnObject(item);
        return;
    }
    engine::Log::Warning("TrashBin: there is no PoolManager to take back '" + item.Path() +
                         "'; it is only hidden. Add one to the scene.");
    item.SetActive(false);
}
}  // namespace

void TrashBin::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("throwInterval", throwInterval);
    fields.Field("throwOffset", throwOffset);
    fields.Field("throwCooldown", throwCooldown);
}

void TrashBin::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    // Written as a negated >= so that NaN, which fails the comparison, is reported too; infinity
    // passes it and needs isfinite.
    if (!(throwInterval >= 0.0f) || !std::isfinite(throwInterval)) {
        context.Error("throwInterval", "the time between two throws is 0 seconds or more, got " +
                                           std::to_string(throwInterval));
    }
    // Zero and negative values are accepted: they let the first throw happen in the first frame
    // with the player inside.
    if (!std::isfinite(throwCooldown)) {
        context.Error("throwCooldown", "the time to the first throw is a number of seconds, got " +
                                           std::to_string(throwCooldown));
    }
}

void TrashBin::Update() {
    Interactable::Update();
    PlayerController* carrier = player();
    if (carrier == nullptr) {
        return;
    }
    throwCooldown -= engine::Time::DeltaTime();
    if (throwCooldown > 0.0f) {
        return;
    }
    // The wait is set afresh, not added to, so a long frame does not bring several throws. With
    // throwInterval 0.1 and frames of 0.04 s, a throw comes on every third frame; with 0 it comes
    // on every frame.
    throwCooldown = throwInterval;  // an empty stack restarts the wait too
    WobblingStack* stack = carrier->Stack();
    engine::SceneObject* item = stack ? stack->RemoveFromStack() : nullptr;
    if (item == nullptr) {
        return;
    }
    PlayEffect(AudioID::Trash);
    Throw(*item, GetTransform().TransformPoint(throwOffset), true);
}

void TrashBin::ThrowToBin(WobblingStack& stack) {
    if (engine::SceneObject* item = stack.RemoveFromStack()) {
        // The rise is along world up, so turning the bin does not shift this landing point, unlike
        // the player's, which goes through TransformPoint.
        Throw(*item, GetTransform().Position() + engine::Vec3::Up * EmployeeThrowRise, false);
    }
}

void TrashBin::Throw(engine::SceneObject& item, engine::Vector3 landing, bool loud) {
    // The completion runs after this bin may be gone: it holds only the item's handle.
    engine::Tweens::Jump(item, landing, JumpPower, 1, JumpSeconds)
        .OnComplete([thrown = engine::ObjectRef(&item), loud] {
            if (engine::SceneObject* landed = thrown.Get()) {
                ReturnToPool(*landed);
            }
            if (loud) {
                PlayEffect(AudioID::Bin);
            }
        });
}

}  // namespace game
