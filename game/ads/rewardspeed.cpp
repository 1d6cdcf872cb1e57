/*
 * Registers the rewardspeed component, whose trigger hooks are both empty.
 */
#include "game/ads/rewardspeed.h"

#include "engine/content/ComponentRegistry.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(rewardspeed);

}  // namespace game
