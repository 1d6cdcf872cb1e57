// Queries on the built navigation mesh: the nearest point to a position, and the islands
// (sets of polygons joined by links) that tell which points one walk can reach.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DetourCommon.h"  // required for dtVdistSqr
#include "engine/core/Log.h"
#include "engine/nav/Navigation_local.h"

namespace engine {

// Searches a box around the point and doubles it until a polygon turns up. On success ref and
// nearest are both set; on failure ref is 0 and nearest keeps what the caller had. A missing query
// object or a search that finds nothing returns false silently, while a bad point or a failed
// query is logged.
bool NavWorld::FindNearest(Vector3 point, dtPolyRef& ref, Vector3& nearest) const {
    ref = 0;
    if (!query) {
        return false;
    }
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        Log::Error(
            "Navigation: asked for the mesh near a point that is not a number; check the "
            "position or destination given.");
        return false;
    }
    float center[3];
    ToDetour(point, center);
    float halfExtents[3] = {2.0f, 4.0f, 2.0f};
    float found[3];
    const float meshSpan = std::max({meshMax.x - meshMin.x, meshMax.z - meshMin.z, 1.0f});
    // Distance from the point to the mesh centre plus the larger horizontal span, so a box wider
    // than this covers the mesh sideways. With a mesh 100 units square and the point at its
    // centre, reach is 100: the half-widths run 2, 4, 8 up to 128, and the seventh query is the
    // last.
    const float reach = meshSpan + glm::length(point - (meshMin + meshMax) * 0.5f);
    // Wider and wider, until the box covers the whole mesh from where the point is.
    for (int widening = 0; widening < 24; ++widening) {
        const dtStatus status = query->findNearestPoly(center, halfExtents, &filter, &ref, found);
        if (dtStatusFailed(status)) {
            Log::Error("Navigation: the nearest-point query failed near " +
                       std::to_string(point.x) + ", " + std::to_string(point.z) + ".");
            ref = 0;
            return false;
        }
        // The query can succeed with nothing in the box; ref is then 0 and the box grows.
        if (ref != 0) {
            nearest = FromDetour(found);
            return true;
        }
        if (halfExtents[0] > reach) {
            break;
        }
        for (float& extent : halfExtents) {
            extent *= 2.0f;
        }
    }
    return false;
}

// Works in two stages: findPath yields a corridor of polygons, then findStraightPath turns it into
// corner points. corners is emptied first and filled last, so a false return leaves it empty. True
// does not promise that the path ends at `to`, since the end may move to the start's island or
// stop at a partial corridor.
bool NavWorld::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    corners.clear();
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    Vector3 start;
    Vector3 end;
    if (!FindNearest(from, startRef, start) || !FindNearest(to, endRef, end)) {
        return false;
    }
    // A goal no walk reaches is replaced by the nearest point of the start's own island.
    if (const int island = IslandOf(startRef); IslandOf(endRef) != island) {
        FindNearestOnIsland(island, to, endRef, end);
    }
    float startAt[3];
    float endAt[3];
    ToDetour(start, startAt);
    ToDetour(end, endAt);
    std::vector<dtPolyRef> polys(NavSettings::MaxPathPolys);
    int polyCount = 0;
    dtStatus status = query->findPath(startRef, endRef, startAt, endAt, &filter, polys.data(),
                                      &polyCount, NavSettings::MaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) {
        Log::Error("Navigation: no path could be found from " + std::to_string(from.x) + ", " +
                   std::to_string(from.z) + " to " + std::to_string(to.x) + ", " +
                   std::to_string(to.z) + ".");
        return false;
    }
    if (polys[static_cast<size_t>(polyCount - 1)] != endRef) {
        // A partial path (too long for the buffer) ends on its last polygon, not at the goal.
        float clamped[3];
        if (dtStatusSucceed(query->closestPointOnPoly(polys[static_cast<size_t>(polyCount - 1)],
                                                      endAt, clamped, nullptr))) {
            dtVcopy(endAt, clamped);
        }
    }
    // Three floats per corner, so corner 2 starts at index 6.
    std::vector<float> straight(static_cast<size_t>(NavSettings::MaxPathPolys) * 3);
    int cornerCount = 0;
    status = query->findStraightPath(startAt, endAt, polys.data(), polyCount, straight.data(),
                                     nullptr, nullptr, &cornerCount, NavSettings::MaxPathPolys);
    if (dtStatusFailed(status) || cornerCount == 0) {
        Log::Error("Navigation: the straight path from " + std::to_string(from.x) + ", " +
                   std::to_string(from.z) + " could not be made.");
        return false;
    }
    corners.reserve(static_cast<size_t>(cornerCount));
    for (int corner = 0; corner < cornerCount; ++corner) {
        corners.push_back(FromDetour(&straight[static_cast<size_t>(corner) * 3]));
    }
    return true;
}

// The polygon index inside the reference is enough to look up the label because the mesh is a
// single tile. -1 means no island: a null reference, no mesh, or an index without a label.
int NavWorld::IslandOf(dtPolyRef ref) const {
    if (ref == 0 || !mesh) {
        return -1;
    }
    const unsigned int index = mesh->decodePolyIdPoly(ref);
    return index < islandOfPoly.size() ? islandOfPoly[index] : -1;
}

// Checks every polygon of the island, so the cost grows with its size. ref and nearest are written
// only on a hit, so a false return leaves the caller's values alone.
bool NavWorld::FindNearestOnIsland(int island, Vector3 point, dtPolyRef& ref,
                                   Vector3& nearest) const {
    if (island < 0 || static_cast<size_t>(island) >= islands.size()) {
        return false;
    }
    float at[3];
    ToDetour(point, at);
    // Negative means nothing found yet; real squared distances are never below zero.
    float best = -1.0f;
    for (dtPolyRef candidate : islands[static_cast<size_t>(island)]) {
        float closest[3];
        if (dtStatusFailed(query->closestPointOnPoly(candidate, at, closest, nullptr))) {
            continue;
        }
        const float distance = dtVdistSqr(at, closest);
        if (best < 0.0f || distance < best) {
            best = distance;
            ref = candidate;
            nearest = FromDetour(closest);
        }
    }
    return best >= 0.0f;
}

// Flood fill over polygon links. New islands are numbered by islands.size(), so islands must be
// empty on entry. With five polygons linked 0-1, 1-3 and 2-4, seed 0 gathers 0, 1 and 3, seed 2
// gathers 2 and 4, and islandOfPoly becomes 0, 0, 1, 0, 1.
void NavWorld::LabelIslands() {
    const dtNavMesh& navMesh = *mesh;
    const dtMeshTile* tile = navMesh.getTile(0);  // the whole mesh is one tile
    if (tile == nullptr || tile->header == nullptr) {
        return;
    }
    const dtPolyRef base = navMesh.getPolyRefBase(tile);
    islandOfPoly.assign(static_cast<size_t>(tile->header->polyCount), -1);
    std::vector<unsigned int> open;
    for (size_t seed = 0; seed < islandOfPoly.size(); ++seed) {
        if (islandOfPoly[seed] >= 0) {
            continue;
        }
        const int island = static_cast<int>(islands.size());
        islands.emplace_back();
        islandOfPoly[seed] = island;
        open.push_back(static_cast<unsigned int>(seed));
        while (!open.empty()) {
            const unsigned int index = open.back();
            open.pop_back();
            // base holds the tile's part of the reference with polygon index 0, so OR-ing in the
            // index gives the full reference.
            islands.back().push_back(base | static_cast<dtPolyRef>(index));
            for (unsigned int link = tile->polys[index].firstLink; link != DT_NULL_LINK;
                 link = tile->links[link].next) {
                const dtPolyRef neighbour = tile->links[link].ref;
                const unsigned int next = navMesh.decodePolyIdPoly(neighbour);
                if (neighbour != 0 && next < islandOfPoly.size() && islandOfPoly[next] < 0) {
                    // Labelled when pushed, not when popped, so a polygon reached from several
                    // neighbours enters the list only once.
                    islandOfPoly[next] = island;
                    open.push_back(next);
                }
            }
        }
    }
}

}  // namespace engine
