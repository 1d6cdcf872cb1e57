/*
 * Loops a slide by starting it again from its own completion callback, each time from the world
 * position recorded in Start.
 */
#include "game/stations/MovingObject.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(MovingObject);

namespace {
constexpr float SlideEnd = 0.7f;  // local z, world units
constexpr float SlideSeconds = 0.5f;
}  // namespace

void MovingObject::Start() {
    originalPosition = GetTransform().Position();
    Move();
}

void MovingObject::Move() {
    // Without this snap back, the next slide would begin at its own end and show no motion.
    GetTransform().SetPosition(originalPosition);
    // Held as a Ref so that the loop ends when the component is gone.
    const engine::Ref<MovingObject> again(this);
    engine::Tweens::LocalMoveAxis(Owner(), engine::Axis::Z, SlideEnd, SlideSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([again]() {
            if (MovingObject* moving = again.Get()) {
                moving->Move();
            }
        });
}

}  // namespace game
