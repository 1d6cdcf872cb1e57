// One restaurant's progress: its balance, upgrade levels and purchases. Saved whole by the
// restaurant manager; members are in file order.
#pragma once

#include <cstdint>
#include <string>

namespace game {

// Highest level of each upgrade.
inline constexpr int32_t MaxUpgradeLevel = 5;
// The balance never goes above 10^15 ("1000t"): far past anything play can earn, and so far
// below the 64-bit limit that adding any 32-bit amount to it cannot overflow. A save holding
// more is clamped to it at load, and the manager's money adjustment saturates at it (and at 0).
inline constexpr int64_t MaxMoney = 1'000'000'000'000'000;

struct RestaurantData {
    RestaurantData(std::string restaurantID, int64_t money)
        : RestaurantID(std::move(restaurantID)), Money(money) {}

    std::string RestaurantID;   // the scene's name; the file name carries the identity
    int64_t Money = 0;          // [0, MaxMoney]
    int32_t EmployeeSpeed = 0;  // upgrade levels [0, MaxUpgradeLevel], 0 = not bought
    int32_t EmployeeCapacity = 0;
    int32_t EmployeeAmount = 0;  // also the number of employees hired
    int32_t PlayerSpeed = 0;
    int32_t PlayerCapacity = 0;
    int32_t Profit = 0;
    int32_t UnlockCount = 0;  // purchases made, in the order of the manager's list; >= 0
    int32_t PaidAmount = 0;   // paid toward the purchase for sale; >= 0
    bool IsUnlocked = false;  // every purchase made; opens the next restaurant

    friend bool operator==(const RestaurantData&, const RestaurantData&) = default;
};

}  // namespace game
