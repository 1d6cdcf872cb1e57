// Mouse and touch from SDL to pointer events: ids, window pixels, what is dropped. Events are
// pushed into SDL's queue of an offscreen window, as the display would send them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>  // required to push the events a display would send

#include <vector>

#include "engine/platform/PlatformWindow.h"

using namespace engine;

namespace {

// Queues hand-built SDL events for an offscreen window and checks the pointer events that come
// out. The push helpers only fill the queue; nothing reaches the handler until Take pumps the
// window, which makes the handler append to seen. A test therefore pushes a whole sequence, calls
// Take once and compares the results in the order they were pushed. SetUp installs the handler
// after a first pump, so events from opening the window cannot enter seen.
class PointerTest : public ::testing::Test {
protected:
    // The sides differ, so mixing up the axes shows: a finger at (0.1, 0.9) must land on (20,
    // 360), not (40, 180).
    static constexpr int Width = 200;
    static constexpr int Height = 400;

    void SetUp() override {
        window = PlatformWindow::OpenOffscreen(Width, Height);
        ASSERT_NE(window, nullptr);
        window->PumpEvents();  // whatever the window sent about itself
        window->SetPointerHandler([this](const PointerEvent& event) { seen.push_back(event); });
    }

    static void PushMouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                                Uint32 which = 0) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.which = which;
        event.button.x = x;
        event.button.y = y;
        // SDL_PushEvent returns 1 when queued, 0 when a filter drops the event and a negative
        // number on error, so comparing with 1 catches both failures. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void PushMouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.which = which;
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;  // normalised to the window
        event.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    std::vector<PointerEvent> Take() {
        window->PumpEvents();
        std::vector<PointerEvent> taken;
        // Swapping also empties seen, so a second Take would return just what arrived after the
        // first.
        taken.swap(seen);
        return taken;
    }

    std::unique_ptr<PlatformWindow> window;
    std::vector<PointerEvent> seen;
};

void ExpectEvent(const PointerEvent& event, PointerEvent::Kind kind, int pointer, Vector2 at) {
    EXPECT_EQ(event.kind, kind);
    EXPECT_EQ(event.pointerId, pointer);
    EXPECT_NEAR(event.position.x, at.x, 1e-3f);
    EXPECT_NEAR(event.position.y, at.y, 1e-3f);
}

TEST_F(PointerTest, MouseIsPointerZeroAndMovesCountOnlyWhileTheLeftButtonIsHeld) {
    PushMouseMotion(5, 5);                            // hovering
    PushMouseButton(true, 10, 20, SDL_BUTTON_RIGHT);  // other buttons
    PushMouseButton(true, 10, 20);
    PushMouseMotion(30, 40);
    PushMouseButton(false, 35, 45);
    PushMouseMotion(50, 50);
    PushMouseButton(true, 60, 60, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch
    std::vector<PointerEvent> events = Take();
    // Seven events go in. The hover, the right button, the motion after release and the touch copy
    // vanish, which leaves the press, the drag and the release.
    ASSERT_EQ(events.size(), 3u);
    ExpectEvent(events[0], PointerEvent::Kind::Down, 0, Vector2(10, 20));
    ExpectEvent(events[1], PointerEvent::Kind::Move, 0, Vector2(30, 40));
    ExpectEvent(events[2], PointerEvent::Kind::Up, 0, Vector2(35, 45));
}

TEST_F(PointerTest, FingersAreOneAndUpInWindowPixelsAndFreedIdsAreReused) {
    PushFinger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f);
    PushFinger(SDL_FINGERDOWN, 7002, 0.1f, 0.9f);
    PushFinger(SDL_FINGERMOTION, 7001, 0.6f, 0.25f);
    PushFinger(SDL_FINGERUP, 7001, 0.6f, 0.3f);
    PushFinger(SDL_FINGERDOWN, 7003, 1.0f, 1.0f);
    PushFinger(SDL_FINGERMOTION, 7999, 0.2f, 0.2f);  // never went down here
    std::vector<PointerEvent> events = Take();
    ASSERT_EQ(events.size(), 5u);
    ExpectEvent(events[0], PointerEvent::Kind::Down, 1, Vector2(100, 100));
    ExpectEvent(events[1], PointerEvent::Kind::Down, 2, Vector2(20, 360));
    ExpectEvent(events[2], PointerEvent::Kind::Move, 1, Vector2(120, 100));
    // The release carries its own position: 0.3 * 400 gives 120, not the 100 of the last move.
    ExpectEvent(events[3], PointerEvent::Kind::Up, 1, Vector2(120, 120));
    // The far corner maps to the full size (200, 400), one past the last pixel, with no clamping.
    ExpectEvent(events[4], PointerEvent::Kind::Down, 1, Vector2(200, 400));  // 1 is free again
}

}  // namespace
