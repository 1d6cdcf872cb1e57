// One restaurant's progress: its balance, upgrade levels and purchases. Saved whole by the
// restaurant manager; members are in file order.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct RestaurantData {
    RestaurantData(std::string restaurantID, int64_t money)
        : RestaurantID(std::move(restaurantID)), Money(money) {}

    std::string RestaurantID;  // the scene's name; the file name carries the identity
    int64_t Money = 0;
    int32_t EmployeeSpeed = 0;  // upgrade levels, 0 = not bought
    int32_t EmployeeCapacity = 0;
    int32_t EmployeeAmount = 0;  // also the number of employees hired
    int32_t PlayerSpeed = 0;
    int32_t PlayerCapacity = 0;
    int32_t Profit = 0;
    int32_t UnlockCount = 0;  // purchases made, in the order of the manager's list
    int32_t PaidAmount = 0;   // paid toward the purchase for sale
    bool IsUnlocked = false;  // every purchase made; opens the next restaurant

    friend bool operator==(const RestaurantData&, const RestaurantData&) = default;
};

}  // namespace game
