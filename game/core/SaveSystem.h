// Save files in the app's data folder: "<data folder>/<fileName>.dat", holding a restaurant
// record or one integer. Files are written atomically with a backup; a missing, damaged or
// unreadable file falls back to the backup or the default with a warning, and a record's values
// are clamped to their ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "game/core/RestaurantData.h"

namespace game {

class SaveSystem {
public:
    template <class T>
    using LoadResult =
        std::conditional_t<std::is_same_v<T, RestaurantData>, std::optional<RestaurantData>, T>;

    // Every save of this run, for the run's report.
    struct Stats {
        int64_t saves = 0;
        int64_t failures = 0;
    };
    static Stats RunStats();

    // False (an error logged, the previous file kept) when the file cannot be written.
    static bool SaveData(const RestaurantData& data, const std::string& fileName);
    static bool SaveData(int32_t value, const std::string& fileName);

    // The stored value, or the default when there is no usable copy: no record, or 0. A record
    // with values out of range (see RestaurantData) is clamped, with one warning.
    template <class T>
    static LoadResult<T> LoadData(const std::string& fileName);

    static std::string PathOf(const std::string& fileName);
};

template <>
std::optional<RestaurantData> SaveSystem::LoadData<RestaurantData>(const std::string& fileName);
template <>
int32_t SaveSystem::LoadData<int32_t>(const std::string& fileName);

}  // namespace game
