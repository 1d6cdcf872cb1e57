#include "game/ads/CloseOnReward.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ads/Admob.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CloseOnReward);

// The pacing holds the offer countdown for as long as the offer is due; a grant or a decline
// releases it, and only then does the pop-up go.
void CloseOnReward::Update() {
    const Admob* pacing = Admob::instance;
    if (pacing != nullptr && !pacing->adIsLoadingReward) {
        Owner().SetActive(false);
    }
}

}  // namespace game
