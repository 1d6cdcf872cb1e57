// Building the navigation mesh: the scene's floors and obstacles as triangles, Recast's single
// tile pipeline, and the Detour mesh, query object and crowd made from its result.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "DetourAlloc.h"           // required for dtFree
#include "DetourCommon.h"          // required for dtVdistSqr
#include "DetourNavMeshBuilder.h"  // required for dtCreateNavMeshData
#include "Recast.h"                // required for the build pipeline
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAvoidance.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/nav/Navigation_local.h"

namespace engine {

namespace {

using namespace NavSettings;

constexpr int MaxQueryNodes = 2048;
constexpr unsigned short WalkFlag = 1;  // every polygon: the default query filter needs a flag
constexpr int InitialCrowdCapacity = 64;
constexpr float InitialCrowdRadius = 0.6f;  // world units

struct RecastDeleter {
    void operator()(rcHeightfield* field) const { rcFreeHeightField(field); }
    void operator()(rcCompactHeightfield* field) const { rcFreeCompactHeightfield(field); }
    void operator()(rcContourSet* contours) const { rcFreeContourSet(contours); }
    void operator()(rcPolyMesh* polys) const { rcFreePolyMesh(polys); }
    void operator()(rcPolyMeshDetail* detail) const { rcFreePolyMeshDetail(detail); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Sends Recast's own warnings and errors to our log.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_WARNING || category == RC_LOG_ERROR) {
            Log::Warning("Navigation: Recast says: " + std::string(message, length));
        }
    }
};

// Triangles for the rasteriser, each with its area (walkable or blocked).
struct TriangleSoup {
    std::vector<float> verts;  // (x, y, z) per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    std::vector<unsigned char> areas;

    void Add(Vector3 a, Vector3 b, Vector3 c, unsigned char area) {
        const int first = static_cast<int>(verts.size() / 3);
        for (Vector3 v : {a, b, c}) {
            verts.insert(verts.end(), {v.x, v.y, v.z});
        }
        tris.insert(tris.end(), {first, first + 1, first + 2});
        areas.push_back(area);
    }
    int VertexCount() const { return static_cast<int>(verts.size() / 3); }
    int TriangleCount() const { return static_cast<int>(areas.size()); }
};

// An obstacle's outline seen from above, with its height range.
struct Footprint {
    std::vector<float> verts;  // (x, y, z) per corner of the convex outline
    float minY = 0.0f;
    float maxY = 0.0f;
};

// Corner i of a box: bit 0 picks +x, bit 1 +y, bit 2 +z.
std::array<Vector3, 8> BoxCorners(const Transform& transform, Vector3 center, Vector3 size) {
    const Vector3 half = glm::abs(size) * 0.5f;
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vector3 local =
            center + Vector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                             (i & 4) ? half.z : -half.z);
        corners[i] = transform.TransformPoint(local);
    }
    return corners;
}

void AddWalkableTop(TriangleSoup& soup, const std::array<Vector3, 8>& c) {
    const float minNormalY = std::cos(glm::radians(AgentMaxSlope));
    for (const std::array<int, 3>& tri : {std::array<int, 3>{2, 6, 3}, {3, 6, 7}}) {
        Vector3 a = c[tri[0]];
        Vector3 b = c[tri[1]];
        Vector3 d = c[tri[2]];
        Vector3 normal = glm::cross(b - a, d - a);
        const float length = glm::length(normal);
        if (length < 1e-6f) {
            continue;  // a box of no width
        }
        if (normal.y < 0.0f) {
            std::swap(b, d);  // a box turned over still offers its upper face
            normal = -normal;
        }
        soup.Add(a, b, d, normal.y / length >= minNormalY ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }
}

void AddSolidBox(TriangleSoup& soup, const std::array<Vector3, 8>& c) {
    static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& face : faces) {
        soup.Add(c[face[0]], c[face[1]], c[face[2]], RC_NULL_AREA);
        soup.Add(c[face[0]], c[face[2]], c[face[3]], RC_NULL_AREA);
    }
}

float Cross2(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex outline of the box from above (monotone chain), so rotated boxes block exactly.
Footprint FootprintOf(const std::array<Vector3, 8>& corners) {
    std::vector<Vector2> points;
    Footprint footprint;
    footprint.minY = corners[0].y;
    footprint.maxY = corners[0].y;
    for (Vector3 corner : corners) {
        points.emplace_back(corner.x, corner.z);
        footprint.minY = std::min(footprint.minY, corner.y);
        footprint.maxY = std::max(footprint.maxY, corner.y);
    }
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vector2> hull(points.size() * 2);
    size_t count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (count >= 2 && Cross2(hull[count - 2], hull[count - 1], points[i]) <= 0.0f) {
            --count;
        }
        hull[count++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = count + 1; i > 0; --i) {
        while (count >= lower && Cross2(hull[count - 2], hull[count - 1], points[i - 1]) <= 0.0f) {
            --count;
        }
        hull[count++] = points[i - 1];
    }
    if (count < 4) {
        return footprint;  // flat from above: the solid triangles are all it has
    }
    for (size_t i = 0; i + 1 < count; ++i) {  // the last point repeats the first
        footprint.verts.insert(footprint.verts.end(), {hull[i].x, footprint.minY, hull[i].y});
    }
    return footprint;
}

// Cells for a length, rounded as asked but forgiving float noise (0.3 / 0.1 is not quite 3).
int CellsUp(float length, float cell) {
    return static_cast<int>(std::ceil(length / cell - 1e-3f));
}
int CellsDown(float length, float cell) {
    return static_cast<int>(std::floor(length / cell + 1e-3f));
}

// The scene's boxes as Recast's input.
struct NavGeometry {
    TriangleSoup walkable;              // the floors' upper faces
    TriangleSoup solid;                 // the obstacles' boxes
    std::vector<Footprint> footprints;  // the obstacles' outlines from above
};

NavGeometry GatherGeometry(const std::vector<NavWalkable*>& floors,
                           const std::vector<NavObstacle*>& obstacles) {
    NavGeometry geometry;
    for (NavWalkable* floor : floors) {
        AddWalkableTop(geometry.walkable,
                       BoxCorners(floor->GetTransform(), floor->center, floor->size));
    }
    for (NavObstacle* obstacle : obstacles) {
        const auto corners = BoxCorners(obstacle->GetTransform(), obstacle->center, obstacle->size);
        AddSolidBox(geometry.solid, corners);
        geometry.footprints.push_back(FootprintOf(corners));
    }
    return geometry;
}

struct Bounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};
};

// The box Recast voxelises: every floor and obstacle, a cell of margin around them, and room
// for an agent above the floors. [needs at least one walkable triangle]
Bounds BuildBounds(const NavGeometry& geometry) {
    const TriangleSoup& walkable = geometry.walkable;
    Bounds bounds;
    bounds.min = Vector3(walkable.verts[0], walkable.verts[1], walkable.verts[2]);
    bounds.max = bounds.min;
    float lowestTop = bounds.min.y;
    for (const TriangleSoup* soup : {&walkable, &geometry.solid}) {
        for (size_t i = 0; i < soup->verts.size(); i += 3) {
            const Vector3 v(soup->verts[i], soup->verts[i + 1], soup->verts[i + 2]);
            bounds.min = glm::min(bounds.min, v);
            bounds.max = glm::max(bounds.max, v);
            if (soup == &walkable) {
                lowestTop = std::min(lowestTop, v.y);
            }
        }
    }
    // Put the lowest floor just under a cell boundary: Recast rounds span tops up to whole
    // cells, and this way agents stand on the floor rather than up to a cell above it.
    const int cellsBelow = CellsUp(lowestTop - bounds.min.y, CellHeight) + 2;
    bounds.min.y = lowestTop - (static_cast<float>(cellsBelow) - 0.02f) * CellHeight;
    bounds.max.y = std::max(bounds.max.y, lowestTop) + AgentHeight + 2.0f * CellHeight;
    bounds.min.x -= CellSize;
    bounds.min.z -= CellSize;
    bounds.max.x += CellSize;
    bounds.max.z += CellSize;
    return bounds;
}

// Recast's settings for the game's one agent size over `bounds`.
rcConfig ConfigFor(const Bounds& bounds) {
    rcConfig config{};
    config.cs = CellSize;
    config.ch = CellHeight;
    config.walkableSlopeAngle = AgentMaxSlope;
    config.walkableHeight = CellsUp(AgentHeight, CellHeight);
    config.walkableClimb = CellsDown(AgentMaxClimb, CellHeight);
    config.walkableRadius = CellsUp(AgentRadius, CellSize);
    config.maxEdgeLen = static_cast<int>(12.0f / CellSize);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 8 * 8;      // cells: smaller islands are dropped
    config.mergeRegionArea = 20 * 20;  // cells
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = CellSize * 6.0f;
    config.detailSampleMaxError = CellHeight;
    ToDetour(bounds.min, config.bmin);
    ToDetour(bounds.max, config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    return config;
}

// Recast's single-tile pipeline, one step per call, in this order. A step that fails returns
// false and names itself in FailedStep(); the later steps must not be called then.
class RecastBuild {
public:
    RecastBuild(const NavGeometry& geometry, const rcConfig& config)
        : geometry(geometry), config(config) {}

    // The heightfield: floors and obstacles rasterised, then spans no agent can use dropped.
    bool Rasterize() {
        heightfield.reset(rcAllocHeightfield());
        if (!heightfield ||
            !rcCreateHeightfield(&context, *heightfield, config.width, config.height, config.bmin,
                                 config.bmax, config.cs, config.ch)) {
            return Fail("the heightfield");
        }
        // Floors first: where an obstacle's span merges with the floor's, the obstacle's top
        // then decides, and the floor under a table stays blocked.
        const TriangleSoup& walkable = geometry.walkable;
        if (!rcRasterizeTriangles(&context, walkable.verts.data(), walkable.VertexCount(),
                                  walkable.tris.data(), walkable.areas.data(),
                                  walkable.TriangleCount(), *heightfield, config.walkableClimb)) {
            return Fail("the floors");
        }
        const TriangleSoup& solid = geometry.solid;
        if (solid.TriangleCount() > 0 &&
            !rcRasterizeTriangles(&context, solid.verts.data(), solid.VertexCount(),
                                  solid.tris.data(), solid.areas.data(), solid.TriangleCount(),
                                  *heightfield, config.walkableClimb)) {
            return Fail("the obstacles");
        }
        rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *heightfield);
        rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *heightfield);
        rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *heightfield);
        return true;
    }

    bool Compact() {
        compact.reset(rcAllocCompactHeightfield());
        if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight,
                                                   config.walkableClimb, *heightfield, *compact)) {
            return Fail("the compact heightfield");
        }
        heightfield.reset();  // the largest piece of the build, no longer needed
        return true;
    }

    // Obstacles block whatever their height: one lower than a step would otherwise be walked
    // over. Marked before the erosion so agents keep their radius from them.
    bool BlockObstacles() {
        for (const Footprint& footprint : geometry.footprints) {
            if (!footprint.verts.empty()) {
                rcMarkConvexPolyArea(&context, footprint.verts.data(),
                                     static_cast<int>(footprint.verts.size() / 3),
                                     footprint.minY - AgentMaxClimb, footprint.maxY + CellHeight,
                                     RC_NULL_AREA, *compact);
            }
        }
        if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact)) {
            return Fail("the erosion by the agent radius");
        }
        return true;
    }

    // The walkable cells split into regions.
    bool Partition() {
        if (!rcBuildDistanceField(&context, *compact)) {
            return Fail("the distance field");
        }
        if (!rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
            return Fail("the regions");
        }
        return true;
    }

    bool TraceContours() {
        contours.reset(rcAllocContourSet());
        if (!contours || !rcBuildContours(&context, *compact, config.maxSimplificationError,
                                          config.maxEdgeLen, *contours)) {
            return Fail("the contours");
        }
        return true;
    }
    // False when obstacles and the agent radius left no floor.
    bool HasContours() const { return contours->nconts > 0; }

    // The polygons, each flagged walkable or not, and their height detail.
    bool BuildPolygons() {
        polys.reset(rcAllocPolyMesh());
        if (!polys || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys)) {
            return Fail("the polygons");
        }
        detail.reset(rcAllocPolyMeshDetail());
        if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                                              config.detailSampleMaxError, *detail)) {
            return Fail("the height detail");
        }
        for (int i = 0; i < polys->npolys; ++i) {
            polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? WalkFlag : 0;
        }
        return true;
    }

    const char* FailedStep() const { return failedStep; }
    // After BuildPolygons succeeded.
    const rcPolyMesh& Polygons() const { return *polys; }
    const rcPolyMeshDetail& Detail() const { return *detail; }

private:
    bool Fail(const char* step) {
        failedStep = step;
        return false;
    }

    const NavGeometry& geometry;
    const rcConfig& config;
    BuildContext context;
    const char* failedStep = "";
    RecastPtr<rcHeightfield> heightfield;
    RecastPtr<rcCompactHeightfield> compact;
    RecastPtr<rcContourSet> contours;
    RecastPtr<rcPolyMesh> polys;
    RecastPtr<rcPolyMeshDetail> detail;
};

bool FailBuild(const std::string& sceneName, const char* step) {
    Log::Error("Navigation: building the mesh of scene '" + sceneName + "' failed at " + step +
               "; agents in it will not move. Check its NavWalkable and NavObstacle boxes.");
    return false;
}

}  // namespace

// ---- World ----------------------------------------------------------------------------------

NavWorld::NavWorld(Runtime& runtime)
    : runtime(runtime), pathBuffer(static_cast<size_t>(MaxPathPolys)) {
    filter.setIncludeFlags(WalkFlag);
    filter.setExcludeFlags(0);
}

NavWorld::~NavWorld() = default;

void NavWorld::Register(NavAgent& agent) {
    agents.push_back(&agent);
}

void NavWorld::Unregister(NavAgent& agent) {
    Leave(agent);
    std::erase(agents, &agent);
}

void NavWorld::Register(NavAvoidance& body) {
    bodies.push_back(&body);
}

void NavWorld::Unregister(NavAvoidance& body) {
    Leave(body);
    std::erase(bodies, &body);
}

bool NavWorld::IsMeshCurrent() const {
    const Scene& active = runtime.ActiveScene();
    return everBuilt && &active == builtScene && active.BuildIndex() == builtIndex;
}

bool NavWorld::EnsureMesh() {
    if (!IsMeshCurrent() || rebuildRequested) {
        Rebuild();
    }
    return mesh != nullptr;
}

// ---- Building -------------------------------------------------------------------------------

void NavWorld::ReleaseMesh() {
    // Every crowd slot dies with the crowd; walked paths name polygons of the old mesh.
    for (NavAgent* agent : agents) {
        if (agent->crowdIndex >= 0) {
            agent->crowdIndex = -1;
            agent->motion = NavAgent::Motion::Idle;
            agent->remaining = 0.0f;
        }
    }
    for (NavAvoidance* body : bodies) {
        body->crowdIndex = -1;
    }
    crowd.reset();
    query.reset();
    mesh.reset();
    islandOfPoly.clear();
    islands.clear();
    crowdCapacity = 0;
    crowdMaxRadius = 0.0f;
}

void NavWorld::Rebuild() {
    ReleaseMesh();
    const Scene& active = runtime.ActiveScene();
    builtScene = &active;
    builtIndex = active.BuildIndex();
    everBuilt = true;
    rebuildRequested = false;
    warnedNoMesh = false;
    for (NavAgent* agent : agents) {
        agent->warnedOffMesh = false;
    }
    if (BuildMesh()) {
        LabelIslands();
        CreateCrowd(InitialCrowdCapacity, InitialCrowdRadius);
    }
}

bool NavWorld::BuildMesh() {
    const auto started = std::chrono::steady_clock::now();
    const std::string sceneName = runtime.ActiveScene().Name();
    const std::vector<NavWalkable*> floors = runtime.FindAll<NavWalkable>(true);
    const std::vector<NavObstacle*> obstacles = runtime.FindAll<NavObstacle>(true);
    if (floors.empty()) {
        return false;  // a scene nobody walks in; agents asking for it get a warning
    }
    const NavGeometry geometry = GatherGeometry(floors, obstacles);
    if (geometry.walkable.TriangleCount() == 0) {
        Log::Warning("Navigation: scene '" + sceneName +
                     "' has NavWalkable floors of no area; give them a size.");
        return false;
    }
    const rcConfig config = ConfigFor(BuildBounds(geometry));

    RecastBuild build(geometry, config);
    if (!build.Rasterize() || !build.Compact() || !build.BlockObstacles() || !build.Partition() ||
        !build.TraceContours()) {
        return FailBuild(sceneName, build.FailedStep());
    }
    if (!build.HasContours()) {
        Log::Warning("Navigation: scene '" + sceneName +
                     "' has no floor left to walk once obstacles and the agent radius (0.3) are "
                     "taken away; agents in it will not move.");
        return false;
    }
    if (!build.BuildPolygons()) {
        return FailBuild(sceneName, build.FailedStep());
    }
    const char* failedStep = nullptr;
    if (!CreateDetourMesh(build.Polygons(), build.Detail(), config, failedStep)) {
        return FailBuild(sceneName, failedStep);
    }

    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    Log::Info("Navigation: built the mesh of scene '" + sceneName +
              "': " + std::to_string(build.Polygons().npolys) + " polygons from " +
              std::to_string(floors.size()) + " floors and " + std::to_string(obstacles.size()) +
              " obstacles in " + std::to_string(static_cast<int>(elapsed.count())) + " ms.");
    return true;
}

bool NavWorld::CreateDetourMesh(const rcPolyMesh& polys, const rcPolyMeshDetail& detail,
                                const rcConfig& config, const char*& failedStep) {
    dtNavMeshCreateParams params{};
    params.verts = polys.verts;
    params.vertCount = polys.nverts;
    params.polys = polys.polys;
    params.polyAreas = polys.areas;
    params.polyFlags = polys.flags;
    params.polyCount = polys.npolys;
    params.nvp = polys.nvp;
    params.detailMeshes = detail.meshes;
    params.detailVerts = detail.verts;
    params.detailVertsCount = detail.nverts;
    params.detailTris = detail.tris;
    params.detailTriCount = detail.ntris;
    params.walkableHeight = AgentHeight;
    params.walkableRadius = AgentRadius;
    params.walkableClimb = AgentMaxClimb;
    rcVcopy(params.bmin, polys.bmin);
    rcVcopy(params.bmax, polys.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        failedStep = "the Detour mesh data";
        return false;
    }
    mesh.reset(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        failedStep = "allocating the Detour mesh";
        return false;
    }
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);  // the mesh takes the data only when it succeeds
        mesh.reset();
        failedStep = "loading the Detour mesh";
        return false;
    }
    query.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), MaxQueryNodes))) {
        query.reset();
        mesh.reset();
        failedStep = "the mesh query";
        return false;
    }
    meshMin = FromDetour(polys.bmin);
    meshMax = FromDetour(polys.bmax);
    return true;
}

bool NavWorld::CreateCrowd(int capacity, float maxRadius) {
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, maxRadius, mesh.get())) {
        crowd.reset();
        crowdCapacity = 0;
        Log::Error("Navigation: the crowd for " + std::to_string(capacity) +
                   " agents could not be made (out of memory?); agents will not move.");
        return false;
    }
    crowdCapacity = capacity;
    crowdMaxRadius = maxRadius;
    // Quality of the velocity sampling: good enough that agents pass each other cleanly
    // without dancing, cheap enough for a hundred of them.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    return true;
}

}  // namespace engine
