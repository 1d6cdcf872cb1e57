#include "engine/ads/AdOverlay.h"

#include <utility>

namespace engine::ads {

AdOverlay& AdOverlay::Get() {
    static AdOverlay overlay;
    return overlay;
}

bool AdOverlay::Show(AdCard shown) {
    if (showing) {
        return false;
    }
    card = std::move(shown);
    showing = true;
    watched = false;
    elapsed = 0.0f;
    return true;
}

bool AdOverlay::Close() {
    if (!CanClose()) {
        return false;
    }
    showing = false;
    std::function<void()> closed = std::move(card.onClosed);
    card = AdCard{};
    if (closed) {
        closed();
    }
    return true;
}

void AdOverlay::Tick(float unscaledSeconds) {
    if (!showing) {
        return;
    }
    elapsed += unscaledSeconds;
    totalSeconds += unscaledSeconds;
    if (!watched && card.watchSeconds > 0.0f && elapsed >= card.watchSeconds) {
        watched = true;
        if (card.onWatchedToEnd) {
            card.onWatchedToEnd();
        }
    }
}

void AdOverlay::Reset() {
    showing = false;
    watched = false;
    elapsed = 0.0f;
    totalSeconds = 0.0;
    card = AdCard{};
}

}  // namespace engine::ads
