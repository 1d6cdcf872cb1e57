// Brings a fresh restaurant to its finished state the way a player gets there: every purchase
// of the list paid for on the pay point, then the most employees hired at the staff desk's
// panel. Shared by the shots of the restaurant at full strength.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "tools/screenshots/ShotSession.h"

namespace screenshots {

// Employees hired: the staff panel's most.
constexpr int Hired = 5;
// Where the player is left standing, out of everyone's way.
inline const engine::Vector3 PlayerWaits(-8.0f, 0.0f, -3.0f);

// Buys every purchase and hires Hired employees in `session`, leaving the player at PlayerWaits.
// False, said on standard error for `file`, when the restaurant does not get there.
bool FinishRestaurant(ShotSession& session, const std::string& file);

}  // namespace screenshots
