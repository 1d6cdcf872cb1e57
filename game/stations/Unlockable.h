// A purchase of the restaurant: a station, a table, or the next level of one. The restaurant
// manager replays bought ones without animation and unlocks the next one when it is paid.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace game {

class Unlockable : public engine::Behaviour {
public:
    // Shows the purchase (or raises its level); `animate` is false when replaying a save.
    virtual void Unlock(bool animate) = 0;
    // Where the pay point stands while this purchase is for sale (world space).
    virtual engine::Vector3 GetBuyingPoint() const = 0;
};

}  // namespace game
