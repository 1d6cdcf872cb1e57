// The bot's thumb on the screen: it holds the floating joystick by touching where no button is
// and dragging, and taps buttons, all through the interface's touch routing like a player's
// finger. It never calls the game.
#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/FloatingJoystick.h"

namespace game {

class BotFinger {
public:
    // Finger ids, apart from the mouse (0) and a real player's first fingers.
    static constexpr int SteeringFinger = 7;
    static constexpr int TappingFinger = 8;

    // Pushes the joystick along `axes` (x right, y up the screen; only the direction counts,
    // as the player walks at full speed whenever pushed). A zero push lets go. The touch
    // starts at a spot where no interface target is; false when the screen has none free.
    bool Steer(engine::Vector2 axes);
    void LetGo();
    bool IsSteering() const { return steering; }

    // Taps the centre of the shown interface object at `path` in the active scene, or else among
    // the objects kept across scenes (lets the joystick go first: one thumb). False, with a
    // warning, when it is not shown or something else is on top of it there.
    bool Tap(std::string_view path);
    // Whether the object at `path` is shown and laid out, so a tap could reach it.
    static bool IsShown(std::string_view path);

private:
    // A free spot for the joystick in the lower part of the screen, where a thumb rests.
    static bool FindFreeSpot(engine::Vector2& spot);

    bool steering = false;
    engine::Vector2 touchedAt{0.0f};  // window pixels: where the steering touch began
    engine::Vector2 pushed{0.0f};     // the push last dragged to
    engine::Ref<engine::FloatingJoystick> joystick;  // the one the touch took, to see a release
};

}  // namespace game
