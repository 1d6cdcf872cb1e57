// The six upgrades of a restaurant; each has a level from 0 to 5, bought one level at a time
// from the restaurant manager (GetUpgradeLevel, GetUpgradePrice, PurchaseUpgrade).
#pragma once

#include <string_view>
#include <vector>

namespace game {

enum class Upgrade {
    EmployeeSpeed = 0,     // employee walking speed + 0.1 per level
    EmployeeCapacity = 1,  // employee carrying capacity + 1 per level
    EmployeeAmount = 2,    // employees hired; each level hires one at once
    PlayerSpeed = 3,       // player walking speed + 0.2 per level
    PlayerCapacity = 4,    // player carrying capacity + 3 per level
    Profit = 5,            // sell prices and the tip level of seating
};
inline constexpr int UpgradeCount = 6;

// Content names of the upgrades, by enum value: what an upgrade row's upgradeType is set to.
inline const std::vector<std::string_view>& UpgradeNames() {
    static const std::vector<std::string_view> names{"EmployeeSpeed",  "EmployeeCapacity",
                                                     "EmployeeAmount", "PlayerSpeed",
                                                     "PlayerCapacity", "Profit"};
    return names;
}

}  // namespace game
