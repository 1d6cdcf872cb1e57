// One walk of a character's navigation agent at a time: where it was sent and whether it has
// arrived. A destination given this frame is not reached until its path exists: until then
// the agent still reads as resting where its last walk ended (an old queue place, a seat, a
// distant pile), and arriving there at once would order, sit or take in the wrong place.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {
class NavAgent;
}

namespace game {

class NavWalk {
public:
    // Sends `agent` (may be null) to `point`; a point no path reaches fails the walk.
    void GoTo(engine::NavAgent* agent, engine::Vector3 point);
    // Plans a failed walk again to the same destination; true once it has a path.
    bool Retry(engine::NavAgent& agent);
    // Not while a path is pending or failed, or before a path exists for a destination given
    // this frame; not while farther than the stopping distance; then arrived if the agent has
    // no path left or has come to rest. An absent agent has always arrived.
    bool HasArrived(const engine::NavAgent* agent) const;
    bool Failed() const { return failed; }
    bool GivenThisFrame() const;

private:
    int64_t destinationFrame = -1;  // frame the last destination was given
    bool failed = false;            // no path could be made to it
};

}  // namespace game
