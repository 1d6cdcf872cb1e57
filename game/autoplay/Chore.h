// One job the bot can do in the restaurant: whether it is worth doing now, where to walk for
// it, and what to do once there. A chore decides from the game's public read-only state and
// acts only through the bot's finger.
#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "game/autoplay/BotFinger.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"

namespace game {

// What a chore sees and acts through, for the duration of one call.
struct ChoreContext {
    PlayerController& player;
    RestaurantManager& manager;
    BotFinger& finger;
    double now = 0.0;  // game seconds since the run began
};

// WalkAgain: walk to the chore's Goal anew (it changed) before working on.
enum class ChoreState { Working, Done, WalkAgain };

class Chore {
public:
    virtual ~Chore() = default;

    // A short label for progress output and the window.
    virtual std::string_view Name() const = 0;
    // How much it is worth doing now, higher first; 0 or less: not now.
    virtual float Worth(const ChoreContext& context) const = 0;
    // Chosen: picks its target. Called once before Goal and Work.
    virtual void Begin(const ChoreContext& context) = 0;
    // Where to walk (world units); false when the work is done where the player stands.
    virtual bool Goal(const ChoreContext& context, engine::Vector3& goal) const = 0;
    // The player is where the work happens (inside its zone), possibly before the walk's end.
    virtual bool IsThere(const ChoreContext& context) const = 0;
    // Once there, every frame, with the joystick let go unless it steers itself.
    virtual ChoreState Work(ChoreContext& context) = 0;
    // Work that only waits (standing at the counter) gives way, once there, to a chore worth
    // more than it is; other chores are finished first.
    virtual bool YieldsToBetter() const { return false; }
};

}  // namespace game
