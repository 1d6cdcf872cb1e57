// The Recast/Detour side of Navigation: the mesh, its query object and the crowd, wrapped once.
// Only engine/nav sources include this header; everything else sees Navigation and NavAgent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DetourCrowd.h"         // required for dtCrowd, dtCrowdAgent
#include "DetourNavMesh.h"       // required for dtNavMesh, dtPolyRef
#include "DetourNavMeshQuery.h"  // required for dtNavMeshQuery, dtQueryFilter
#include "engine/core/Math.h"

// Recast's build results, handed from the pipeline to the Detour side (Recast.h).
struct rcConfig;
struct rcPolyMesh;
struct rcPolyMeshDetail;

namespace engine {

class NavAgent;
class NavAvoidance;
class Runtime;
class Scene;

// One agent size for the whole game: the mesh is eroded by it.
namespace NavSettings {
inline constexpr float CellSize = 0.1f;        // world units, across
inline constexpr float CellHeight = 0.05f;     // world units, up
inline constexpr float AgentRadius = 0.3f;     // world units
inline constexpr float AgentHeight = 1.8f;     // world units
inline constexpr float AgentMaxClimb = 0.3f;   // world units
inline constexpr float AgentMaxSlope = 45.0f;  // degrees
// Longest path a corridor holds; longer walks are planned again from the end of the first part.
inline constexpr int MaxPathPolys = 256;
// Within stopping distance plus this of the end the agent walks straight in: velocity sampling
// would keep it off a goal at a wall, and separation off a goal next to a standing agent.
inline constexpr float FinalApproach = 2.0f;  // world units
// Within stopping distance plus this the agent counts as there and brakes (world units).
inline constexpr float ArrivalTolerance = 0.05f;
// An agent this near its goal that gets no closer for StuckSeconds has arrived as near as the
// others let it: NearGoal is in agent radii beyond the stopping distance.
inline constexpr float NearGoal = 2.0f;
inline constexpr float StuckSeconds = 1.0f;
inline constexpr float Progress = 0.05f;  // world units that count as getting closer
// Below this speed a braking agent is at rest, velocity set to exactly zero (units / second).
inline constexpr float RestSpeed = 1e-3f;
// Slower than this an agent keeps its heading (units / second): no spinning on the spot.
inline constexpr float TurnSpeed = 0.1f;
// Frames longer than this are stepped in pieces so agents do not pass through each other.
inline constexpr float MaxSubstep = 1.0f / 30.0f;  // seconds
}  // namespace NavSettings

struct DetourDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

inline Vector3 FromDetour(const float* v) {
    return Vector3(v[0], v[1], v[2]);
}
inline void ToDetour(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

class NavWorld {
public:
    explicit NavWorld(Runtime& runtime);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // The frame's step: rebuild for a new scene, agents join and leave, the crowd moves.
    void Step(float deltaSeconds);
    void RequestRebuild() { rebuildRequested = true; }
    // Builds the mesh now if the active scene has none yet; true when it has one.
    bool EnsureMesh();
    bool FindNearest(Vector3 point, dtPolyRef& ref, Vector3& nearest) const;
    // Navigation::FindPath's query (Navigation_query.cpp).
    bool FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

    // Registry: components add themselves when created and leave when they die.
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    void Register(NavAvoidance& body);
    void Unregister(NavAvoidance& body);

    // Agent requests (NavAgent's interface)
    bool SetDestination(NavAgent& agent, Vector3 point);
    void ResetPath(NavAgent& agent);
    bool Warp(NavAgent& agent, Vector3 position);
    Vector3 Velocity(const NavAgent& agent) const;
    bool IsCrowdPlanning(const NavAgent& agent) const;
    void Leave(NavAgent& agent);
    void Leave(NavAvoidance& body);

private:
    // Building (Navigation_build.cpp)
    bool IsMeshCurrent() const;
    void Rebuild();
    bool BuildMesh();
    // The Detour mesh and its query object from Recast's polygons; false with the failed step
    // named in `failedStep`, and no mesh kept.
    bool CreateDetourMesh(const rcPolyMesh& polys, const rcPolyMeshDetail& detail,
                          const rcConfig& config, const char*& failedStep);
    bool CreateCrowd(int capacity, float maxRadius);
    void ReleaseMesh();
    void LabelIslands();
    int IslandOf(dtPolyRef ref) const;
    // The point nearest `point` among the polygons of `island`; false when it has none.
    bool FindNearestOnIsland(int island, Vector3 point, dtPolyRef& ref, Vector3& nearest) const;

    // Crowd (Navigation_crowd.cpp)
    void MakeRoomInCrowd();
    void SyncMembership();
    bool Join(NavAgent& agent);
    bool Join(NavAvoidance& body);
    bool Place(NavAgent& agent, Vector3 position);
    bool PlanPath(NavAgent& agent);
    void GoIdle(NavAgent& agent);
    void FollowMovedObjects();
    void PlaceBodies(float deltaSeconds);
    void PrepareAgents();
    void SettleAgents(float deltaSeconds);
    void WriteAgents(float deltaSeconds);
    // `shortcut`: the agent may look for a straight way past the corners of its path this
    // update (a ray cast along the corridor, the dearest part of a walking agent's update).
    dtCrowdAgentParams AgentParams(const NavAgent& agent, bool shortcut = true) const;
    float PathLength(const dtCrowdAgent& crowdAgent) const;
    float RemainingAfterUpdate(const NavAgent& agent, const dtCrowdAgent& crowdAgent) const;
    void WarnIfAgentsWithoutMesh();

    Runtime& runtime;

    // The scene the mesh was built for
    const Scene* builtScene = nullptr;
    int builtIndex = -1;
    bool everBuilt = false;
    bool rebuildRequested = false;
    uint32_t crowdUpdates = 0;  // crowd updates so far, for taking turns at shortcuts
    bool warnedNoMesh = false;
    Vector3 meshMin{0.0f};
    Vector3 meshMax{0.0f};

    std::unique_ptr<dtNavMesh, DetourDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query;
    std::unique_ptr<dtCrowd, DetourDeleter> crowd;
    dtQueryFilter filter;
    int crowdCapacity = 0;
    float crowdMaxRadius = 0.0f;  // world units; the crowd's proximity grid is sized by it

    // Islands: polygons joined by links. A goal on another island than the agent is replaced by
    // the nearest point of the agent's own, so the path reaches it.
    std::vector<int> islandOfPoly;                // by polygon index in the tile
    std::vector<std::vector<dtPolyRef>> islands;  // the polygons of each island

    std::vector<NavAgent*> agents;      // creation order
    std::vector<NavAvoidance*> bodies;  // creation order
    std::vector<dtPolyRef> pathBuffer;
};

}  // namespace engine
