// What a shown full-screen advert looks like and how it ends: a card above everything with the
// advert's kind, a countdown and a close button that appears once the advert may be closed.
// While a card is up the game is suspended, as a phone suspends it behind an advert: the
// pause hook goes out as the card opens and the resume hook as it closes.
//
// One card at a time. The overlay runs on unscaled frame time at the ad-event step, so an
// advert counts down while the game's own time stands still.
//
// The card is drawn by ordinary interface objects, kept across scene loads in the persistent
// scene, so tests and the autoplay bot read and tap them like a player's finger would:
//   AdOverlay                      canvas above every other (SortOrder), whole window
//   AdOverlay/Card                 the full-screen card: takes every touch
//   AdOverlay/Card/Title           "Advert"
//   AdOverlay/Card/Kind            "Interstitial", "Rewarded" or "App open"
//   AdOverlay/Card/Network         the network's name, small print
//   AdOverlay/Card/Countdown       "Close in 3", "Reward in 12", "Reward earned"
//   AdOverlay/Card/Close           the close button, shown once the card may be closed
//   AdOverlay/Card/Close/Label     "X"
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {
class SceneObject;
class UiImage;
class UiText;
}  // namespace engine

namespace engine::ads {

enum class AdKind { Interstitial, Rewarded, AppOpen };

// "Interstitial", "Rewarded", "App open": what the card says.
std::string_view AdKindName(AdKind kind);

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

// The overlay lives on the runtime (each test runtime has a fresh one); without a runtime,
// Get() answers with a detached overlay that keeps the card's logic but draws and suspends
// nothing.
class AdOverlay final : public RuntimeService {
public:
    // Canvas sort order of the card: above the screen fader, every panel and the banner.
    static constexpr int SortOrder = 32000;
    static constexpr std::string_view ViewName = "AdOverlay";

    explicit AdOverlay(Runtime& runtime);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // The one overlay of the running game.
    static AdOverlay& Get();

    // False (nothing shown) while another card is up. Otherwise the app's pause hook goes
    // out, the game is suspended, held touches are let go and the card is drawn.
    bool Show(AdCard card);
    bool IsShowing() const { return showing; }
    AdKind ShownKind() const { return card.kind; }
    bool CanClose() const { return showing && elapsed >= card.closableAfter; }
    // A rewarded card: seconds to watch for the reward, and whether they are watched.
    float WatchSeconds() const { return card.watchSeconds; }
    bool WatchedToEnd() const { return watched; }
    // As a tap on the close button: false while it is not shown yet. The game resumes, the
    // resume hook goes out, then the card's onClosed runs.
    bool Close();
    // Seconds the current card has been up; total seconds of every card this run.
    float Elapsed() const { return elapsed; }
    double TotalSecondsShown() const { return totalSeconds; }

    // Advances the card by unscaled frame time; the network calls it at the ad-event step.
    void Tick(float unscaledSeconds);
    // Drops any card without its callbacks or hooks (tests, shutdown); the game goes on.
    void Reset();

    // The card's top object (see the paths above), nullptr before the first card.
    SceneObject* View() const;

private:
    AdOverlay() = default;  // detached: no runtime
    void BuildView();
    void RefreshView();
    void HideView();
    std::string CountdownText() const;

    Runtime* runtime = nullptr;
    AdCard card;
    bool showing = false;
    bool watched = false;
    bool suspendedGame = false;  // this overlay suspended the runtime
    float elapsed = 0.0f;
    double totalSeconds = 0.0;

    Ref<SceneObject> view;
    Ref<UiImage> cardImage;
    Ref<UiText> kindText;
    Ref<UiText> networkText;
    Ref<UiText> countdownText;
    Ref<SceneObject> closeButton;
};

}  // namespace engine::ads
