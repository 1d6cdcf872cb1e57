// A careless player's thumb, for the monkey test: seeded random taps anywhere, taps on whatever
// button is shown (panels, map, settings, characters, rate-us, offers, advert cards), drags
// across the screen and joystick pushes of random length, all through the interface's touch
// routing like a player's finger. It reads nothing of the game but what is on the screen.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {

class MonkeyFinger {
public:
    // Apart from the mouse (0), a real player's first fingers and the bot's (7, 8).
    static constexpr int Finger = 9;

    explicit MonkeyFinger(uint64_t seed);
    // Lifts the finger, so no touch outlives the monkey.
    ~MonkeyFinger();
    MonkeyFinger(const MonkeyFinger&) = delete;
    MonkeyFinger& operator=(const MonkeyFinger&) = delete;

    // Before every frame: goes on with the gesture under way, or starts the next one.
    void Step();
    // Ends the gesture under way and lifts the finger.
    void Release();
    // Putting the phone down: taps one shown close, back or decline button, as a player
    // leaving the screens open would; while an advert is up it waits for the card's close
    // button. False once none is left (the game is back to play), or after MostTidyTaps taps
    // or MostTidyFrames frames (a button that stays up would keep it at it for ever).
    bool TidyUp();
    static constexpr int MostTidyTaps = 20;
    static constexpr int MostTidyFrames = 60 * 60;

    // Gestures started so far, and of them taps aimed at a shown button.
    int64_t Gestures() const { return gestures; }
    int64_t ButtonTaps() const { return buttonTaps; }

private:
    enum class Gesture { Rest, Tap, ButtonTap, Drag, Push };

    void Begin();
    // A random point of the screen, window pixels.
    engine::Vector2 AnyPoint();
    // The centre of a random shown button; false when none is shown.
    bool AnyButton(engine::Vector2& at);
    void Touch(engine::Vector2 at);

    engine::Random random;
    Gesture gesture = Gesture::Rest;
    int framesLeft = 0;  // of the gesture under way
    int framesTotal = 1;
    bool down = false;
    engine::Vector2 from{0.0f};  // window pixels
    engine::Vector2 to{0.0f};
    int64_t gestures = 0;
    int64_t buttonTaps = 0;
    int tidyTaps = 0;
    int tidyFrames = 0;
};

}  // namespace game
