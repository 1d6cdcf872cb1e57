// What a shown full-screen advert looks like and how it ends: a card above everything with the
// advert's kind, a countdown and a close button that appears once the advert may be closed.
// While a card is up the game is suspended, as a phone suspends it behind an advert: the
// pause hook goes out as the card opens and the resume hook as it closes.
//
// One card at a time. The overlay runs on unscaled frame time at the ad-event step, so an
// advert counts down while the game's own time stands still.
#pragma once

#include <functional>
#include <string>

namespace engine::ads {

enum class AdKind { Interstitial, Rewarded, AppOpen };

struct AdCard {
    AdKind kind = AdKind::Interstitial;
    std::string network;         // which service shows it, for the card's small print
    float closableAfter = 5.0f;  // seconds until the close button appears
    float watchSeconds = 0.0f;   // seconds to watch for the reward; 0 for no reward
    // Runs once, when the viewer has watched `watchSeconds` (rewarded cards only).
    std::function<void()> onWatchedToEnd;
    // Runs once, when the card closes.
    std::function<void()> onClosed;
};

class AdOverlay {
public:
    // The one overlay of the running game.
    static AdOverlay& Get();

    // False (nothing shown) while another card is up.
    bool Show(AdCard card);
    bool IsShowing() const { return showing; }
    AdKind ShownKind() const { return card.kind; }
    bool CanClose() const { return showing && elapsed >= card.closableAfter; }
    // As a tap on the close button: false while it is not shown yet.
    bool Close();
    // Seconds the current card has been up; total seconds of every card this run.
    float Elapsed() const { return elapsed; }
    double TotalSecondsShown() const { return totalSeconds; }

    // Advances the card by unscaled frame time; the network calls it at the ad-event step.
    void Tick(float unscaledSeconds);
    // Drops any card without its callbacks (tests, shutdown).
    void Reset();

private:
    AdCard card;
    bool showing = false;
    bool watched = false;
    float elapsed = 0.0f;
    double totalSeconds = 0.0;
};

}  // namespace engine::ads
