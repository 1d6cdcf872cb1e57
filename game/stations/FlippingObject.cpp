/*
 * Keeps a decoration hopping by chaining tween sequences: each one waits, jumps and turns, and its
 * completion callback builds the next with a freshly drawn pause.
 */
#include "game/stations/FlippingObject.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(FlippingObject);

namespace {
constexpr float MinPause = 1.0f;  // seconds
constexpr float MaxPause = 3.0f;
constexpr float JumpPower = 1.0f;  // world units
constexpr float FlipSeconds = 0.5f;
constexpr float FlipDegrees = 180.0f;
}  // namespace

// Nothing else ever starts the cycle, and still patties would look broken.
void FlippingObject::Start() {
    Flip();
}

void FlippingObject::Flip() {
    engine::SceneObject& self = Owner();
    // The callback holds a Ref rather than a raw pointer, so once the component is gone the lookup
    // fails and the chain ends.
    const engine::Ref<FlippingObject> again(this);
    // The jump's target is the current position, so it lands where it began; Join turns the model
    // during the jump instead of after it.
    engine::Tweens::CreateSequence()
        .AppendInterval(engine::Random::Shared().Range(MinPause, MaxPause))
        .Append(engine::Tweens::Jump(self, GetTransform().Position(), JumpPower, 1, FlipSeconds))
        .Join(engine::Tweens::LocalRotateBy(self, engine::Vector3(0.0f, 0.0f, FlipDegrees),
                                            FlipSeconds))
        .OnComplete([again]() {
            if (FlippingObject* flipping = again.Get()) {
                flipping->Flip();
            }
        });
}

}  // namespace game
