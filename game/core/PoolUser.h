// A behaviour that takes copies from the scene's pool names the keys it takes, so a scene whose
// pool manager lacks one is reported as a content error instead of warning at run time.
#pragma once

#include <string>
#include <vector>

namespace game {

class PoolUser {
public:
    // Appends every pool key this behaviour takes copies under.
    virtual void PoolKeys(std::vector<std::string>& keys) const = 0;

protected:
    PoolUser() = default;
    PoolUser(const PoolUser&) = default;
    PoolUser& operator=(const PoolUser&) = default;
    ~PoolUser() = default;
};

}  // namespace game
