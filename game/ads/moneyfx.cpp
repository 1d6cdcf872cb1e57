/*
 * Registers the moneyfx component, which adds nothing to its base.
 */
#include "game/ads/moneyfx.h"

#include "engine/content/ComponentRegistry.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(moneyfx);

}  // namespace game
