/*
 * Forwards calls to one NavWorld, stepped in the Navigation phase; the three queries first build a
 * missing or outdated mesh.
 */
#include "engine/nav/Navigation.h"

#include "engine/core/Time.h"
#include "engine/nav/Navigation_local.h"

namespace engine {

Navigation::Navigation(Runtime& runtime) : world(std::make_unique<NavWorld>(runtime)) {
    runtime.AddPhaseHandler(FramePhase::Navigation, [this] { world->Step(Time::DeltaTime()); });
}

// Defaulted here because unique_ptr needs the complete NavWorld to delete it.
Navigation::~Navigation() = default;

bool Navigation::HasMesh() const {
    return world->EnsureMesh();
}

// Without a mesh, `nearest` is left untouched.
bool Navigation::FindNearestPoint(Vector3 point, Vector3& nearest) const {
    dtPolyRef ref = 0;
    return world->EnsureMesh() && world->FindNearest(point, ref, nearest);
}

bool Navigation::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    corners.clear();
    return world->EnsureMesh() && world->FindPath(from, to, corners);
}

void Navigation::RequestRebuild() {
    world->RequestRebuild();
}

}  // namespace engine
