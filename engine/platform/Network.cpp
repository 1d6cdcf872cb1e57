/*
 * Holds one process-wide flag that stays true until a caller sets it.
 */
#include "engine/platform/Network.h"

namespace engine {

namespace {
bool reachable = true;
}

bool IsNetworkReachable() {
    return reachable;
}

void SetNetworkReachable(bool value) {
    reachable = value;
}

}  // namespace engine
