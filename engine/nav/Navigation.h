// Navigation: builds the active scene's navigation mesh with Recast from its NavWalkable floors
// and NavObstacle boxes (inactive ones included, so buying stations never changes it) the first
// time it steps after a scene change, and moves the NavAgents with DetourCrowd in
// FramePhase::Navigation, steering them around each other and around NavAvoidance bodies.
// One agent size for the mesh: radius 0.3, height 1.8, climb 0.3, slope 45 degrees.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace engine {

class NavWorld;

class Navigation final : public RuntimeService {
public:
    explicit Navigation(Runtime& runtime);
    ~Navigation() override;

    // The queries build the active scene's mesh first if the step has not yet done so.
    // True when the active scene has somewhere to walk.
    bool HasMesh() const;
    // The point of the mesh nearest `point`, searching wider until something is found; false
    // when there is no mesh.
    bool FindNearestPoint(Vector3 point, Vector3& nearest) const;
    // The corners of the shortest walk on the mesh from the point nearest `from` to the point
    // nearest `to` that one walk can reach: the start first, the end last. False, with no
    // corners, when there is no mesh or no path (logged).
    bool FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;
    // Builds the mesh again at the next step, for scenes put together in code after it was
    // built. Agents on the old mesh drop their paths.
    void RequestRebuild();

private:
    friend class NavAgent;
    friend class NavAvoidance;
    std::unique_ptr<NavWorld> world;
};

}  // namespace engine
