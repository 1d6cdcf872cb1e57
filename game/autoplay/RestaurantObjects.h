// Every object of one kind in the running restaurant, hidden ones included (stations not yet
// bought), found once per restaurant rather than on every look: chores ask several times a
// second and the scene does not gain stations after it loads.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/core/RestaurantManager.h"

namespace game {

template <class T>
class RestaurantObjects {
public:
    // Those of `manager`'s restaurant, in creation order; entries read empty once destroyed.
    const std::vector<engine::Ref<T>>& Of(const RestaurantManager& manager) const {
        if (foundFor.Get() != &manager) {
            foundFor = &manager;
            found.clear();
            for (T* object : engine::FindObjectsOfType<T>(true)) {
                found.emplace_back(object);
            }
        }
        return found;
    }

private:
    // Found on demand from const looks, hence mutable.
    mutable engine::Ref<const RestaurantManager> foundFor;
    mutable std::vector<engine::Ref<T>> found;
};

}  // namespace game
