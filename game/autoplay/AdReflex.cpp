#include "game/autoplay/AdReflex.h"

#include <string>

#include "engine/ads/AdOverlay.h"
#include "game/core/RestaurantManager.h"

namespace game {

namespace {

// Offers name their buttons alike: "Window/Watch" and "Window/NoThanks".
std::string ButtonOf(const engine::SceneObject& offer, const char* button) {
    return offer.Path() + "/Window/" + button;
}

}  // namespace

AdReflex::AdReflex(uint64_t seed) {
    // Its own stream: a run's choices at adverts must not shift the game's random draws.
    random.Seed(seed ^ 0xad5eed0fbadc0ffeULL);
}

bool AdReflex::Step(BotFinger& finger, double now) {
    if (AnswerCard(finger)) {
        return true;
    }
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return false;
    }
    for (engine::SceneObject* offer :
         {manager->loadingPopupreward.Get(), manager->rewardLoadingBox.Get()}) {
        if (offer != nullptr && offer->ActiveInHierarchy()) {
            return AnswerOffer(finger, offer, now);
        }
    }
    offerAnswered = nullptr;
    return false;
}

bool AdReflex::AnswerCard(BotFinger& finger) {
    const engine::ads::AdOverlay& overlay = engine::ads::AdOverlay::Get();
    if (!overlay.IsShowing()) {
        cardSeen = false;
        return false;
    }
    if (finger.IsSteering()) {
        finger.LetGo();
    }
    if (!cardSeen) {
        cardSeen = true;
        waitForReward = overlay.WatchSeconds() > 0.0f && random.Value() < WatchShare;
    }
    if (overlay.CanClose() && (!waitForReward || overlay.WatchedToEnd()) &&
        BotFinger::IsShown(CloseButtonPath) && finger.Tap(CloseButtonPath)) {
        ++advertsClosed;
    }
    return true;
}

bool AdReflex::AnswerOffer(BotFinger& finger, engine::SceneObject* offer, double now) {
    if (finger.IsSteering()) {
        finger.LetGo();
    }
    if (offerAnswered.Get() != offer) {
        acceptedAt = -1.0;
        if (random.Value() < AcceptShare && finger.Tap(ButtonOf(*offer, "Watch"))) {
            offerAnswered = offer;
            ++offersAccepted;
            acceptedAt = now;
        } else if (finger.Tap(ButtonOf(*offer, "NoThanks"))) {
            offerAnswered = offer;
            ++offersDeclined;
        }
        return true;  // a tap that did not land is tried again next frame
    }
    // Accepted, and the offer is still open: no advert came; give up on it as a player would.
    if (acceptedAt >= 0.0 && now - acceptedAt > AcceptedOfferPatience) {
        acceptedAt = -1.0;
        if (finger.Tap(ButtonOf(*offer, "NoThanks"))) {
            ++offersDeclined;
        }
    }
    return true;
}

}  // namespace game
