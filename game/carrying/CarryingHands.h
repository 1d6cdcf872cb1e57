// How a carrier's hands follow what it carries: the hand IK weight rises toward 1 while the
// stack counts an item (in the air too) and falls back to 0 when it is empty, at a fixed rate,
// and both hands are held at their targets with that weight. The player, customers and
// employees all carry the same way.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "game/carrying/WobblingStack.h"

namespace game {

// IK weight per second the hands rise or fall by.
inline constexpr float HandRaisePerSecond = 3.5f;

// Steps `weight` for this frame from `carried` (nullptr: nothing) and, when `body` is set,
// holds its hands at the targets (either may be unset). Call from the animator's IK hook.
void HoldCarriedStack(float& weight, const WobblingStack* carried, engine::Animator* body,
                      const engine::ObjectRef& leftHandTarget,
                      const engine::ObjectRef& rightHandTarget);

}  // namespace game
