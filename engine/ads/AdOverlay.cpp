/*
 * Runs the life of one full-screen advert card: Show stores the card and suspends the game, Tick
 * counts it forward, and Close undoes the suspension and tells the card's owner. The state lives
 * in `card`, `elapsed` and `watched`, and the view is redrawn from them on each tick. The
 * interface objects are built once, then hidden and reused for later cards.
 */
#include "engine/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace engine::ads {

namespace {

// The return after the switch covers a value outside the enum, which then gets a neutral grey.
Color CardColor(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return {0.16f, 0.33f, 0.64f, 1.0f};
        case AdKind::Rewarded:
            return {0.12f, 0.52f, 0.31f, 1.0f};
        case AdKind::AppOpen:
            return {0.47f, 0.25f, 0.62f, 1.0f};
    }
    return {0.3f, 0.3f, 0.3f, 1.0f};
}

// A child of `parent` centred on `anchor` (a share of the parent), `size` reference pixels.
SceneObject& AddCentred(SceneObject& parent, const std::string& name, Vector2 anchor,
                        Vector2 size) {
    SceneObject& object = SceneObject::Create(name, &parent);
    UiRect& rect = object.AddComponent<UiRect>();
    // Both anchors sit on the same point, so the object does not stretch with its parent and the
    // size below is its full size.
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    return object;
}

UiText& AddLabel(SceneObject& parent, const std::string& name, Vector2 anchor, float height,
                 float fontSize, bool bold) {
    UiText& text =
        AddCentred(parent, name, anchor, Vector2(1000.0f, height)).AddComponent<UiText>();
    text.SetFontSize(fontSize);
    text.SetBold(bold);
    text.SetShrinkToFit(true);
    text.SetShadow(Vector2(0.0f, 4.0f), Color(0.0f, 0.0f, 0.0f, 0.35f));
    return text;
}

}  // namespace

std::string_view AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::Rewarded:
            return "Rewarded";
        case AdKind::AppOpen:
            return "App open";
    }
    return "Interstitial";
}

AdOverlay::AdOverlay(Runtime& runtime) : runtime(&runtime) {}

AdOverlay::~AdOverlay() = default;

// The detached overlay is a single static, so a card shown on it stays up between calls until it
// is closed or reset.
AdOverlay& AdOverlay::Get() {
    if (Runtime::Exists()) {
        return Runtime::Current().GetService<AdOverlay>();
    }
    static AdOverlay detached;
    return detached;
}

bool AdOverlay::Show(AdCard shown) {
    if (showing) {
        return false;
    }
    // `watched` and `elapsed` start afresh for each card, while `totalSeconds` keeps adding up
    // until Reset. `showing` is set before the pause hook goes out, so code run by the hook
    // already sees the card as up.
    card = std::move(shown);
    showing = true;
    watched = false;
    elapsed = 0.0f;
    if (runtime == nullptr) {
        return true;
    }
    // A thumb on the joystick when the advert covers the game must not still steer after it.
    if (Ui::Find() != nullptr) {
        Ui::CancelPointers();
    }
    BuildView();
    RefreshView();
    // As a phone: the game hears it is going to the background (and saves), then stops.
    runtime->SendApplicationPause(true);
    runtime->SetSuspended(true);
    // Tells Close and Reset that there is a suspension to undo. It is set only past the null check
    // above, so a detached overlay never reaches the runtime through it.
    suspendedGame = true;
    return true;
}

bool AdOverlay::Close() {
    if (!CanClose()) {
        return false;
    }
    showing = false;
    // Taken out before the card is cleared and called last, when nothing is showing and the game
    // runs again. The callback can therefore call Show for another card without being refused or
    // having that card wiped.
    std::function<void()> closed = std::move(card.onClosed);
    card = AdCard{};
    HideView();
    if (suspendedGame) {
        suspendedGame = false;
        runtime->SetSuspended(false);
        runtime->SendApplicationPause(false);
    }
    if (closed) {
        closed();
    }
    return true;
}

void AdOverlay::Tick(float unscaledSeconds) {
    if (!showing) {
        return;
    }
    // A negative, infinite or NaN frame time counts as zero, so `elapsed` never runs backwards or
    // jumps to the end.
    const float step = std::isfinite(unscaledSeconds) ? std::max(0.0f, unscaledSeconds) : 0.0f;
    elapsed += step;
    totalSeconds += step;
    if (!watched && card.watchSeconds > 0.0f && elapsed >= card.watchSeconds) {
        // Set before the callback, so the reward is granted once even if the callback leads back
        // into Tick.
        watched = true;
        if (card.onWatchedToEnd) {
            card.onWatchedToEnd();
        }
    }
    // Asked again because the callback may have closed the card.
    if (showing) {
        BuildView();  // not built yet when the card opened during a scene build
        RefreshView();
    }
}

// Also zeroes the run's total, which Close leaves alone. It works with no card up and before any
// view exists.
void AdOverlay::Reset() {
    showing = false;
    watched = false;
    elapsed = 0.0f;
    totalSeconds = 0.0;
    card = AdCard{};
    HideView();
    if (suspendedGame) {
        suspendedGame = false;
        runtime->SetSuspended(false);
    }
}

SceneObject* AdOverlay::View() const {
    return view.Get();
}

std::string AdOverlay::CountdownText() const {
    const auto secondsLeft = [this](float until) {
        // Rounded up, so the count reads 1 until the time has fully passed: with 5 seconds to wait
        // and 4.2 elapsed, 0.8 is left and shows as 1.
        return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, until - elapsed))));
    };
    // The reward text takes precedence over the closing text, so a rewarded card keeps counting to
    // its reward even while the close button is already shown.
    if (card.watchSeconds > 0.0f) {
        return watched ? "Reward earned" : "Reward in " + secondsLeft(card.watchSeconds);
    }
    return CanClose() ? "" : "Close in " + secondsLeft(card.closableAfter);
}

// Makes the objects at most once while the view lives, and nothing during a scene build; callers
// must cope with there still being no view.
void AdOverlay::BuildView() {
    if (view.Get() != nullptr || runtime->IsBuilding()) {
        return;
    }
    SceneObject& root = SceneObject::Create(std::string(ViewName));
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.SetSortOrder(SortOrder);
    canvas.SetIgnoresBottomInset(true);  // the card covers the banner too

    SceneObject& cardObject = SceneObject::Create("Card", &root);
    UiRect& cardRect = cardObject.AddComponent<UiRect>();
    cardRect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    cardRect.SetSize(Vector2(0.0f));
    UiImage& image = cardObject.AddComponent<UiImage>();
    image.SetRaycastTarget(true);  // nothing behind an advert takes a touch

    // The title is the same for every card, so its text is set here; kind, network and countdown
    // are filled in by RefreshView.
    AddLabel(cardObject, "Title", Vector2(0.5f, 0.34f), 110.0f, 72.0f, false).SetText("Advert");
    UiText& kind = AddLabel(cardObject, "Kind", Vector2(0.5f, 0.43f), 190.0f, 130.0f, true);
    UiText& countdown =
        AddLabel(cardObject, "Countdown", Vector2(0.5f, 0.58f), 110.0f, 68.0f, false);
    UiText& network = AddLabel(cardObject, "Network", Vector2(0.5f, 0.93f), 70.0f, 36.0f, false);
    network.SetColor(Color(1.0f, 1.0f, 1.0f, 0.8f));

    SceneObject& close = SceneObject::Create("Close", &cardObject);
    UiRect& closeRect = close.AddComponent<UiRect>();
    // Anchor and pivot are both the top right corner and y grows downwards, so the offset below
    // puts the button 40 in from the right edge and 60 down from the top.
    closeRect.SetAnchors(Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f));
    closeRect.SetPivot(Vector2(1.0f, 0.0f));
    closeRect.SetAnchoredPosition(Vector2(-40.0f, 60.0f));
    closeRect.SetSize(Vector2(150.0f, 150.0f));
    UiImage& closeImage = close.AddComponent<UiImage>();
    closeImage.SetSprite(UiSprite::Circle);
    closeImage.SetColor(Color(0.0f, 0.0f, 0.0f, 0.55f));
    // Close checks CanClose itself, so a tap that arrives too early does nothing.
    close.AddComponent<UiButton>().SetOnClick([this] { Close(); });
    SceneObject& cross = SceneObject::Create("Label", &close);
    UiRect& crossRect = cross.AddComponent<UiRect>();
    crossRect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    crossRect.SetSize(Vector2(0.0f));
    UiText& crossText = cross.AddComponent<UiText>();
    crossText.SetText("X");
    crossText.SetFontSize(80.0f);
    crossText.SetBold(true);

    runtime->KeepAcrossSceneLoads(root);
    view = &root;
    cardImage = &image;
    kindText = &kind;
    networkText = &network;
    countdownText = &countdown;
    closeButton = &close;
}

void AdOverlay::RefreshView() {
    SceneObject* root = view.Get();
    if (root == nullptr) {
        return;
    }
    if (UiImage* image = cardImage.Get()) {
        image->SetColor(CardColor(card.kind));
    }
    if (UiText* kind = kindText.Get()) {
        kind->SetText(std::string(AdKindName(card.kind)));
    }
    if (UiText* network = networkText.Get()) {
        network->SetText(card.network);
    }
    if (UiText* countdown = countdownText.Get()) {
        countdown->SetText(CountdownText());
    }
    // Switched only when the state differs, since this runs on every tick.
    if (SceneObject* close = closeButton.Get();
        close != nullptr && close->ActiveSelf() != CanClose()) {
        close->SetActive(CanClose());
    }
    // Activated last: a reused view still holds the previous card's colour and texts until the
    // lines above have replaced them.
    if (!root->ActiveSelf()) {
        root->SetActive(true);
    }
}

void AdOverlay::HideView() {
    if (SceneObject* root = view.Get(); root != nullptr && root->ActiveSelf()) {
        root->SetActive(false);
    }
}

}  // namespace engine::ads
