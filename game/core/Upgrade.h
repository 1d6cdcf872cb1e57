// The six upgrades of a restaurant; each has a level from 0 to 5.
#pragma once

namespace game {

enum class Upgrade {
    EmployeeSpeed = 0,
    EmployeeCapacity = 1,
    EmployeeAmount = 2,
    PlayerSpeed = 3,
    PlayerCapacity = 4,
    Profit = 5,
};
inline constexpr int UpgradeCount = 6;

}  // namespace game
