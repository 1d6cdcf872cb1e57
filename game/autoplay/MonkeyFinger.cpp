/*
 * Drives one simulated touch through engine::Ui with seeded random gestures. Step counts a gesture
 * down; at 0 it calls Release and then Begin, which rolls the next one and sends Down unless it is
 * a rest. Drags and pushes send Move along the line between `from` and `to`, and Release sends the
 * matching Up. TidyUp stands apart from this cycle: it ends the gesture under way and taps at most
 * one leaving button per call.
 */
#include "game/autoplay/MonkeyFinger.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/ads/AdOverlay.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {
// Shares of the gestures, out of 100: buttons are where soft-locks hide, so they come most.
constexpr int ButtonTapShare = 40;
constexpr int TapShare = 15;
constexpr int DragShare = 15;
constexpr int PushShare = 25;  // the rest rests
// Frames a touch stays down: a quick tap to a long press; a drag; a joystick push.
constexpr int ShortestPress = 1;
constexpr int LongestPress = 40;
constexpr int LongestDrag = 60;
constexpr int LongestPush = 240;
constexpr int LongestRest = 90;
// The buttons that leave a panel, a dialog or an offer, by the names the content gives them.
// "Close" is the advert card's.
constexpr std::string_view LeavingButtons[] = {"CloseButton", "BackButton", "Back", "NoThanks",
                                               "Close"};

// The touch may hit a child of the button, such as its label, so the walk goes up through the
// parents. A null hit gives false.
bool IsWithin(const engine::SceneObject* hit, const engine::SceneObject& target) {
    for (const engine::SceneObject* at = hit; at != nullptr; at = at->Parent()) {
        if (at == &target) {
            return true;
        }
    }
    return false;
}
}  // namespace

MonkeyFinger::MonkeyFinger(uint64_t seed) : random(seed) {}

MonkeyFinger::~MonkeyFinger() {
    Release();
}

void MonkeyFinger::Step() {
    // The first frame is counted in this same call, so a press of 1 frame goes down now and lifts
    // on the next Step.
    if (framesLeft <= 0) {
        Release();
        Begin();
    }
    --framesLeft;
    if (!down) {
        return;
    }
    if (gesture == Gesture::Drag || gesture == Gesture::Push) {
        // framesLeft is already lowered here: with 4 frames, done runs 0.25, 0.5, 0.75, 1, and the
        // last Move lands on `to`.
        const float done = 1.0f - static_cast<float>(framesLeft) / static_cast<float>(framesTotal);
        // A push reaches its full length after an eighth of its time and is then held: 10 frames
        // out of 80.
        const float share = gesture == Gesture::Push ? std::min(1.0f, done * 8.0f) : done;
        engine::Ui::HandlePointer(
            {engine::PointerEvent::Kind::Move, Finger, from + (to - from) * share});
    }
}

void MonkeyFinger::Release() {
    // The state is cleared even when no Ui is left to take the Up, so the destructor can run after
    // it has gone. A drag cut short still lifts at `to`.
    if (down && engine::Ui::Find() != nullptr) {
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, Finger, to});
    }
    down = false;
    framesLeft = 0;
}

bool MonkeyFinger::TidyUp() {
    Release();
    // Both counts run on from call to call, and frames spent waiting for an advert count too.
    if (tidyTaps >= MostTidyTaps || tidyFrames >= MostTidyFrames) {
        return false;
    }
    ++tidyFrames;
    // The centres below come from the last layout, so it is brought up to date first.
    engine::Ui::UpdateLayout();
    for (const engine::UiButton* button : engine::FindObjectsOfType<engine::UiButton>(false)) {
        const engine::SceneObject& owner = button->Owner();
        const bool leaves = std::find(std::begin(LeavingButtons), std::end(LeavingButtons),
                                      owner.Name()) != std::end(LeavingButtons);
        const engine::UiRect* rect = owner.GetComponent<engine::UiRect>();
        if (!leaves || !button->Interactable() || rect == nullptr || !rect->WasLaidOut()) {
            continue;
        }
        const engine::Vector2 at = rect->LastScreenRect().Center();
        if (!IsWithin(engine::Ui::FindTargetAt(at), owner)) {
            continue;  // under another dialog: that one goes first
        }
        // Down and Up go out together, so `down` stays false and Release has nothing to lift.
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, Finger, at});
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, Finger, at});
        ++tidyTaps;
        return true;
    }
    // An advert covers the rest, and its close button comes after a while.
    return engine::ads::AdOverlay::Get().IsShowing();
}

void MonkeyFinger::Begin() {
    ++gestures;
    const int roll = random.Range(0, 99);
    // Drawn for every gesture, even those that replace it. Adding, dropping or moving a draw
    // changes all later gestures of the same seed.
    from = AnyPoint();
    to = from;
    if (roll < ButtonTapShare) {
        gesture = Gesture::ButtonTap;
        // With no button shown, `from` keeps its random point: the tap still happens but is not
        // counted as a button tap.
        if (AnyButton(from)) {
            ++buttonTaps;
        }
        to = from;
        framesTotal = random.Range(ShortestPress, LongestPress / 4);
    } else if (roll < ButtonTapShare + TapShare) {
        gesture = Gesture::Tap;
        framesTotal = random.Range(ShortestPress, LongestPress);
    } else if (roll < ButtonTapShare + TapShare + DragShare) {
        gesture = Gesture::Drag;
        to = AnyPoint();
        framesTotal = random.Range(ShortestPress, LongestDrag);
    } else if (roll < ButtonTapShare + TapShare + DragShare + PushShare) {
        // Where a thumb rests, pushed some way in any direction: the joystick walks the
        // player about, onto pay points and into zones.
        gesture = Gesture::Push;
        const engine::Vector2 screen = engine::Ui::ScreenSize();
        from = engine::Vector2(random.Range(0.1f, 0.9f) * screen.x,
                               random.Range(0.45f, 0.9f) * screen.y);
        // On a screen 1600 high the push reaches up to 400 pixels, so `to` may lie outside the
        // screen.
        to = from + random.InsideUnitCircle() * (0.25f * screen.y);
        framesTotal = random.Range(ShortestPress, LongestPush);
    } else {
        gesture = Gesture::Rest;
        framesTotal = random.Range(ShortestPress, LongestRest);
        // Returns before Touch, so `down` stays false and Step merely counts the frames.
        framesLeft = framesTotal;
        return;
    }
    framesLeft = framesTotal;
    Touch(from);
}

void MonkeyFinger::Touch(engine::Vector2 at) {
    engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, Finger, at});
    down = true;
}

engine::Vector2 MonkeyFinger::AnyPoint() {
    const engine::Vector2 screen = engine::Ui::ScreenSize();
    return engine::Vector2(random.Value() * screen.x, random.Value() * screen.y);
}

bool MonkeyFinger::AnyButton(engine::Vector2& at) {
    engine::Ui::UpdateLayout();
    std::vector<engine::Vector2> centres;
    // Unlike TidyUp, this checks neither Interactable nor what covers the button, so a tap may
    // land on something else.
    for (const engine::UiButton* button : engine::FindObjectsOfType<engine::UiButton>(false)) {
        const engine::UiRect* rect = button->Owner().GetComponent<engine::UiRect>();
        if (rect != nullptr && rect->WasLaidOut()) {
            centres.push_back(rect->LastScreenRect().Center());
        }
    }
    if (centres.empty()) {
        return false;
    }
    at = centres[static_cast<size_t>(random.Range(0, static_cast<int>(centres.size()) - 1))];
    return true;
}

}  // namespace game
