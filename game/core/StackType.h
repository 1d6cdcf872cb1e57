// The kinds of item a stack, pile or counter holds; one kind at a time.
#pragma once

#include <string_view>
#include <vector>

namespace game {

enum class StackType { None = 0, Food = 1, Trash = 2, Package = 3 };

// How content spells them, by value.
inline const std::vector<std::string_view>& StackTypeNames() {
    static const std::vector<std::string_view> names{"None", "Food", "Trash", "Package"};
    return names;
}

}  // namespace game
