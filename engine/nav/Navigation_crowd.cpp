// Moving agents: joining and leaving the crowd, planning paths, braking on arrival, avoidance
// bodies, and writing the crowd's result back into the scene.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "DetourCommon.h"  // required for dtVdist, dtVset, dtVcopy
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAvoidance.h"
#include "engine/nav/Navigation_local.h"

namespace engine {

namespace {

using namespace NavSettings;

constexpr unsigned char SteeringFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
// Walking agents look for shortcuts in turn, each on every this many crowd updates: a way that
// opened up is still found within a few frames, at a fraction of the ray casts.
constexpr uint32_t ShortcutTurns = 4;
constexpr unsigned char AvoidingFlags =
    SteeringFlags | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
constexpr float MinRadius = 0.05f;       // world units
constexpr float MinHeight = 0.1f;        // world units
constexpr float MinAcceleration = 0.1f;  // world units per second squared: it can always stop
constexpr float SeparationWeight = 2.0f;
constexpr float BodyHeight = 2.0f;     // world units
constexpr float MaxBodySpeed = 20.0f;  // world units per second: a teleport is not a dash
// An object further than this from where the last step put it was moved by the game.
constexpr float MovedTolerance = 1e-3f;  // world units
// Destinations closer than this to the current one are the same (world units).
constexpr float SamePoint = 0.01f;
// Braking on the approach plans with this share of the acceleration, so the stop lands at the
// stopping distance rather than a frame's lag past it.
constexpr float BrakeShare = 0.9f;
constexpr int MaxStraightPoints = 32;

std::string Describe(Vector3 point) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", point.x, point.y, point.z);
    return text;
}

float RadiusOf(const NavAgent& agent) {
    return std::max(agent.Radius(), MinRadius);
}
float RadiusOf(const NavAvoidance& body) {
    return std::max(body.Radius(), MinRadius);
}
float AccelerationOf(const NavAgent& agent) {
    return std::max(agent.Acceleration(), MinAcceleration);
}

void ZeroVelocity(dtCrowdAgent& crowdAgent) {
    dtVset(crowdAgent.vel, 0.0f, 0.0f, 0.0f);
    dtVset(crowdAgent.nvel, 0.0f, 0.0f, 0.0f);
    dtVset(crowdAgent.dvel, 0.0f, 0.0f, 0.0f);
}

}  // namespace

// ---- The step -------------------------------------------------------------------------------

void NavWorld::Step(float deltaSeconds) {
    EnsureMesh();
    if (!crowd) {
        WarnIfAgentsWithoutMesh();
        return;
    }
    MakeRoomInCrowd();
    if (!crowd) {
        return;  // the bigger crowd could not be made (logged)
    }
    SyncMembership();
    if (deltaSeconds <= 0.0f) {
        return;  // paused: nothing moves, nothing turns
    }
    FollowMovedObjects();
    PlaceBodies(deltaSeconds);
    const int pieces = std::max(1, static_cast<int>(std::ceil(deltaSeconds / MaxSubstep - 1e-3f)));
    const float piece = deltaSeconds / static_cast<float>(pieces);
    for (int i = 0; i < pieces; ++i) {
        PrepareAgents();
        crowd->update(piece, nullptr);
        SettleAgents(piece);
    }
    WriteAgents(deltaSeconds);
}

void NavWorld::WarnIfAgentsWithoutMesh() {
    if (warnedNoMesh) {
        return;
    }
    for (NavAgent* agent : agents) {
        if (agent->IsActiveAndEnabled()) {
            warnedNoMesh = true;
            Log::Warning("Navigation: scene '" + runtime.ActiveScene().Name() +
                         "' has no navigation mesh, so agent '" + agent->Owner().Path() +
                         "' and any others stay where they are. Give the scene a NavWalkable "
                         "floor.");
            return;
        }
    }
}

// ---- Membership -----------------------------------------------------------------------------

void NavWorld::MakeRoomInCrowd() {
    int wanted = 0;
    float radius = crowdMaxRadius;
    for (NavAgent* agent : agents) {
        if (agent->IsActiveAndEnabled()) {
            ++wanted;
            radius = std::max(radius, RadiusOf(*agent));
        }
    }
    for (NavAvoidance* body : bodies) {
        if (body->IsActiveAndEnabled()) {
            ++wanted;
            radius = std::max(radius, RadiusOf(*body));
        }
    }
    if (wanted <= crowdCapacity && radius <= crowdMaxRadius) {
        return;
    }
    // A crowd cannot grow in place: everyone joins the new one where they stand, and walkers
    // plan their way on from there.
    int capacity = std::max(crowdCapacity, 1);
    while (capacity < wanted) {
        capacity *= 2;
    }
    for (NavAgent* agent : agents) {
        if (agent->crowdIndex >= 0) {
            agent->destinationQueued =
                agent->destinationQueued || agent->motion == NavAgent::Motion::Walking;
            agent->crowdIndex = -1;
            agent->motion = NavAgent::Motion::Idle;
        }
    }
    for (NavAvoidance* body : bodies) {
        body->crowdIndex = -1;
    }
    CreateCrowd(capacity, radius);
}

void NavWorld::SyncMembership() {
    if (!crowd) {
        return;
    }
    for (NavAgent* agent : agents) {
        const bool wanted = agent->IsActiveAndEnabled();
        if (wanted && agent->crowdIndex < 0) {
            Join(*agent);
        } else if (!wanted && agent->crowdIndex >= 0) {
            Leave(*agent);
        }
    }
    for (NavAvoidance* body : bodies) {
        const bool wanted = body->IsActiveAndEnabled();
        if (wanted && body->crowdIndex < 0) {
            Join(*body);
        } else if (!wanted && body->crowdIndex >= 0) {
            Leave(*body);
        }
    }
}

bool NavWorld::Join(NavAgent& agent) {
    if (!Place(agent, agent.GetTransform().Position())) {
        return false;
    }
    if (agent.destinationQueued) {
        agent.destinationQueued = false;
        PlanPath(agent);
    }
    return true;
}

bool NavWorld::Place(NavAgent& agent, Vector3 position) {
    dtPolyRef ref = 0;
    Vector3 snapped;
    if (!FindNearest(position, ref, snapped)) {
        if (!agent.warnedOffMesh) {
            agent.warnedOffMesh = true;
            Log::Warning("Navigation: agent '" + agent.Owner().Path() + "' at " +
                         Describe(position) + " found no mesh to stand on; it stays put.");
        }
        return false;
    }
    float at[3];
    ToDetour(snapped, at);
    const dtCrowdAgentParams params = AgentParams(agent);
    const int index = crowd->addAgent(at, &params);
    if (index < 0) {
        Log::Error("Navigation: the crowd is full; agent '" + agent.Owner().Path() +
                   "' stays put.");
        return false;
    }
    if (crowd->getAgent(index)->state != DT_CROWDAGENT_STATE_WALKING) {
        crowd->removeAgent(index);
        Log::Error("Navigation: the crowd refused agent '" + agent.Owner().Path() + "' at " +
                   Describe(snapped) + "; it stays put.");
        return false;
    }
    agent.crowdIndex = index;
    GoIdle(agent);
    Transform& transform = agent.GetTransform();
    transform.SetPosition(FromDetour(crowd->getAgent(index)->npos));
    agent.placedAt = transform.Position();
    return true;
}

void NavWorld::Leave(NavAgent& agent) {
    if (agent.crowdIndex >= 0 && crowd) {
        crowd->removeAgent(agent.crowdIndex);
    }
    agent.crowdIndex = -1;
    agent.motion = NavAgent::Motion::Idle;
    agent.remaining = 0.0f;
    agent.pathTruncated = false;
}

bool NavWorld::Join(NavAvoidance& body) {
    const Vector3 now = body.GetTransform().Position();
    float at[3];
    ToDetour(now, at);
    dtCrowdAgentParams params{};
    params.radius = RadiusOf(body);
    params.height = BodyHeight;
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    const int index = crowd->addAgent(at, &params);
    if (index < 0) {
        Log::Error("Navigation: the crowd is full; agents will not see body '" +
                   body.Owner().Path() + "'.");
        return false;
    }
    // The crowd moves only walking agents but sees every agent as a neighbour: an invalid one
    // is a body the others avoid and are pushed out of, and whose position stays ours.
    dtCrowdAgent* crowdAgent = crowd->getEditableAgent(index);
    crowdAgent->state = DT_CROWDAGENT_STATE_INVALID;
    ToDetour(now, crowdAgent->npos);
    ZeroVelocity(*crowdAgent);
    body.crowdIndex = index;
    body.lastPosition = now;
    return true;
}

void NavWorld::Leave(NavAvoidance& body) {
    if (body.crowdIndex >= 0 && crowd) {
        crowd->removeAgent(body.crowdIndex);
    }
    body.crowdIndex = -1;
}

// ---- Requests -------------------------------------------------------------------------------

bool NavWorld::SetDestination(NavAgent& agent, Vector3 point) {
    const bool onMesh = agent.crowdIndex >= 0 && crowd && IsMeshCurrent();
    const bool samePoint = Vec3::SqrMagnitude(point - agent.destination) < SamePoint * SamePoint;
    if (onMesh && samePoint && !agent.destinationQueued &&
        (agent.motion != NavAgent::Motion::Idle || agent.restedAtGoal)) {
        return true;  // already on its way there, or there
    }
    agent.destination = point;
    if (!onMesh) {
        agent.destinationQueued = true;
        return true;
    }
    agent.destinationQueued = false;
    return PlanPath(agent);
}

void NavWorld::ResetPath(NavAgent& agent) {
    agent.destinationQueued = false;
    if (agent.crowdIndex >= 0) {
        GoIdle(agent);
    }
}

bool NavWorld::Warp(NavAgent& agent, Vector3 position) {
    agent.destinationQueued = false;
    if (agent.crowdIndex < 0 || !crowd || !IsMeshCurrent()) {
        agent.GetTransform().SetPosition(position);
        return true;
    }
    // The crowd owns its agents' positions: moving one means taking it out and back in.
    Leave(agent);
    if (!Place(agent, position)) {
        agent.GetTransform().SetPosition(position);
        return false;
    }
    return true;
}

Vector3 NavWorld::Velocity(const NavAgent& agent) const {
    if (agent.crowdIndex < 0 || !crowd) {
        return Vec3::Zero;
    }
    return FromDetour(crowd->getAgent(agent.crowdIndex)->vel);
}

bool NavWorld::IsCrowdPlanning(const NavAgent& agent) const {
    if (agent.crowdIndex < 0 || !crowd) {
        return false;
    }
    const unsigned char state = crowd->getAgent(agent.crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void NavWorld::GoIdle(NavAgent& agent) {
    agent.motion = NavAgent::Motion::Idle;
    agent.restedAtGoal = false;
    agent.remaining = 0.0f;
    agent.pathTruncated = false;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    if (agent.crowdIndex >= 0 && crowd && !crowd->requestMoveVelocity(agent.crowdIndex, zero)) {
        Log::Error("Navigation: agent '" + agent.Owner().Path() +
                   "' has a bad crowd slot; it may drift.");
    }
}

// The whole path is found at once, so a destination is never pending once on the mesh; the
// crowd only follows the corridor we give it.
bool NavWorld::PlanPath(NavAgent& agent) {
    dtCrowdAgent* crowdAgent = crowd->getEditableAgent(agent.crowdIndex);
    dtPolyRef goalRef = 0;
    Vector3 goal;
    if (!FindNearest(agent.destination, goalRef, goal)) {
        Log::Warning("Navigation: agent '" + agent.Owner().Path() + "' was sent to " +
                     Describe(agent.destination) + ", which is nowhere near the mesh; it stays.");
        GoIdle(agent);
        return false;
    }
    const dtPolyRef startRef = crowdAgent->corridor.getFirstPoly();
    const int island = IslandOf(startRef);
    if (IslandOf(goalRef) != island && !FindNearestOnIsland(island, goal, goalRef, goal)) {
        Log::Warning("Navigation: agent '" + agent.Owner().Path() +
                     "' stands where no path leads anywhere; it stays.");
        GoIdle(agent);
        return false;
    }
    float goalPos[3];
    ToDetour(goal, goalPos);
    int count = 0;
    dtStatus status = query->findPath(startRef, goalRef, crowdAgent->npos, goalPos, &filter,
                                      pathBuffer.data(), &count, MaxPathPolys);
    if (dtStatusFailed(status) || count == 0) {
        Log::Warning("Navigation: no path for agent '" + agent.Owner().Path() + "' to " +
                     Describe(agent.destination) + "; it stays.");
        GoIdle(agent);
        return false;
    }
    agent.pathTruncated =
        dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || dtStatusDetail(status, DT_OUT_OF_NODES);
    float target[3];
    dtVcopy(target, goalPos);
    const dtPolyRef lastRef = pathBuffer[static_cast<size_t>(count - 1)];
    if (lastRef != goalRef) {
        // Too far for one corridor (or too many polygons to search): as far as it got.
        status = query->closestPointOnPoly(lastRef, goalPos, target, nullptr);
        if (dtStatusFailed(status)) {
            Log::Warning("Navigation: agent '" + agent.Owner().Path() +
                         "' could not end its path toward " + Describe(agent.destination) +
                         "; it stays.");
            GoIdle(agent);
            return false;
        }
    }
    crowdAgent->corridor.setCorridor(target, pathBuffer.data(), count);
    crowdAgent->boundary.reset();
    // The goal is the path's own end, so the crowd never replans toward the unreachable point.
    crowdAgent->targetRef = lastRef;
    dtVcopy(crowdAgent->targetPos, target);
    crowdAgent->targetPathqRef = DT_PATHQ_INVALID;
    crowdAgent->targetReplan = false;
    crowdAgent->targetReplanTime = 0.0f;
    crowdAgent->targetState = DT_CROWDAGENT_TARGET_VALID;
    crowdAgent->ncorners = 0;
    agent.motion = NavAgent::Motion::Walking;
    agent.remaining = PathLength(*crowdAgent);
    agent.progressMark = agent.remaining;
    agent.stuckSeconds = 0.0f;
    return true;
}

// ---- Moving ---------------------------------------------------------------------------------

void NavWorld::FollowMovedObjects() {
    for (NavAgent* agent : agents) {
        if (agent->crowdIndex < 0) {
            continue;
        }
        const Vector3 now = agent->GetTransform().Position();
        if (Vec3::SqrMagnitude(now - agent->placedAt) <= MovedTolerance * MovedTolerance) {
            continue;
        }
        // The game moved it: the crowd agent follows, and walks on to its destination.
        const bool walking = agent->motion == NavAgent::Motion::Walking;
        Leave(*agent);
        if (Place(*agent, now) && walking) {
            PlanPath(*agent);
        }
    }
}

void NavWorld::PlaceBodies(float deltaSeconds) {
    for (NavAvoidance* body : bodies) {
        if (body->crowdIndex < 0) {
            continue;
        }
        const Vector3 now = body->GetTransform().Position();
        Vector3 velocity = (now - body->lastPosition) / deltaSeconds;
        velocity.y = 0.0f;
        velocity = Vec3::ClampMagnitude(velocity, MaxBodySpeed);
        dtCrowdAgent* crowdAgent = crowd->getEditableAgent(body->crowdIndex);
        crowdAgent->params.radius = RadiusOf(*body);
        crowdAgent->state = DT_CROWDAGENT_STATE_INVALID;
        ToDetour(now, crowdAgent->npos);
        ToDetour(velocity, crowdAgent->vel);
        ToDetour(velocity, crowdAgent->nvel);
        ToDetour(velocity, crowdAgent->dvel);
        body->lastPosition = now;
    }
}

dtCrowdAgentParams NavWorld::AgentParams(const NavAgent& agent, bool shortcut) const {
    dtCrowdAgentParams params{};
    params.radius = RadiusOf(agent);
    params.height = std::max(agent.Height(), MinHeight);
    params.maxAcceleration = AccelerationOf(agent);
    float speed = std::max(agent.Speed(), 0.0f);
    if (agent.motion != NavAgent::Motion::Walking || agent.IsStopped()) {
        speed = 0.0f;  // brakes at its acceleration, keeping the corridor
    } else if (agent.AutoBraking()) {
        // The fastest it may go and still stop at the stopping distance.
        const float room =
            std::max(agent.remaining - std::max(agent.StoppingDistance(), 0.0f), 0.0f);
        speed = std::min(speed, std::sqrt(2.0f * BrakeShare * params.maxAcceleration * room));
    }
    params.maxSpeed = speed;
    const bool finalApproach =
        agent.remaining <= std::max(agent.StoppingDistance(), 0.0f) + FinalApproach;
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = SeparationWeight;
    // A braking agent steers nowhere: avoidance would only nudge it off zero.
    params.updateFlags = speed <= 0.0f ? 0 : finalApproach ? SteeringFlags : AvoidingFlags;
    if (!shortcut) {
        params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = nullptr;
    return params;
}

void NavWorld::PrepareAgents() {
    ++crowdUpdates;
    for (NavAgent* agent : agents) {
        if (agent->crowdIndex >= 0) {
            const bool turn =
                (crowdUpdates + static_cast<uint32_t>(agent->crowdIndex)) % ShortcutTurns == 0;
            const dtCrowdAgentParams params = AgentParams(*agent, turn);
            crowd->updateAgentParameters(agent->crowdIndex, &params);
        }
    }
}

void NavWorld::SettleAgents(float deltaSeconds) {
    for (NavAgent* agent : agents) {
        if (agent->crowdIndex < 0 || agent->motion == NavAgent::Motion::Idle) {
            continue;
        }
        dtCrowdAgent* crowdAgent = crowd->getEditableAgent(agent->crowdIndex);
        if (crowdAgent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            Log::Warning("Navigation: agent '" + agent->Owner().Path() + "' lost its way to " +
                         Describe(agent->destination) + "; it stops.");
            GoIdle(*agent);
            continue;
        }
        if (crowdAgent->targetState != DT_CROWDAGENT_TARGET_VALID) {
            continue;  // the crowd is replanning: PathPending says so
        }
        agent->remaining = RemainingAfterUpdate(*agent, *crowdAgent);
        const float arrival = std::max(agent->StoppingDistance(), 0.0f) + ArrivalTolerance;
        if (agent->motion == NavAgent::Motion::Walking && agent->remaining > arrival) {
            if (agent->IsStopped() || agent->remaining < agent->progressMark - Progress) {
                agent->progressMark = agent->remaining;
                agent->stuckSeconds = 0.0f;
            } else {
                agent->stuckSeconds += deltaSeconds;
            }
            const bool blocked = agent->stuckSeconds >= StuckSeconds &&
                                 agent->remaining <= arrival + NearGoal * RadiusOf(*agent);
            if (blocked) {
                agent->motion = NavAgent::Motion::Braking;  // as near as the others let it
            }
        }
        if (agent->motion == NavAgent::Motion::Walking && agent->remaining <= arrival) {
            if (agent->pathTruncated) {
                // The path stopped short of the goal: plan the rest from here.
                if (!PlanPath(*agent) || agent->remaining > arrival) {
                    continue;
                }
                crowdAgent = crowd->getEditableAgent(agent->crowdIndex);
            }
            agent->motion = NavAgent::Motion::Braking;
            if (!agent->AutoBraking()) {
                ZeroVelocity(*crowdAgent);
            }
        }
        if (agent->motion == NavAgent::Motion::Braking &&
            dtVlenSqr(crowdAgent->vel) < RestSpeed * RestSpeed) {
            // At rest: exactly zero, which the characters' arrival test relies on.
            ZeroVelocity(*crowdAgent);
            GoIdle(*agent);
            agent->restedAtGoal = true;
        }
    }
}

float NavWorld::PathLength(const dtCrowdAgent& crowdAgent) const {
    float points[MaxStraightPoints * 3];
    unsigned char flags[MaxStraightPoints];
    dtPolyRef refs[MaxStraightPoints];
    int count = 0;
    const float* target = crowdAgent.corridor.getTarget();
    const dtStatus status = query->findStraightPath(
        crowdAgent.npos, target, crowdAgent.corridor.getPath(), crowdAgent.corridor.getPathCount(),
        points, flags, refs, &count, MaxStraightPoints, 0);
    if (dtStatusFailed(status) || count == 0) {
        return dtVdist(crowdAgent.npos, target);
    }
    float length = 0.0f;
    const float* from = crowdAgent.npos;
    for (const float* point = points; point < points + 3 * static_cast<ptrdiff_t>(count);
         point += 3) {
        length += dtVdist(from, point);
        from = point;
    }
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        length += dtVdist(from, target);
    }
    return length;
}

float NavWorld::RemainingAfterUpdate(const NavAgent& agent, const dtCrowdAgent& crowdAgent) const {
    const int corners = crowdAgent.ncorners;
    if (corners == 0) {
        return PathLength(crowdAgent);
    }
    // The crowd's corners of this update: exact when they reach the end of the path.
    float length = 0.0f;
    const float* from = crowdAgent.npos;
    const float* end = crowdAgent.cornerVerts + 3 * static_cast<ptrdiff_t>(corners);
    for (const float* corner = crowdAgent.cornerVerts; corner < end; corner += 3) {
        length += dtVdist(from, corner);
        from = corner;
    }
    if (crowdAgent.cornerFlags[corners - 1] & DT_STRAIGHTPATH_END) {
        return length;
    }
    const float lowerBound = length + dtVdist(from, crowdAgent.corridor.getTarget());
    // Near the end the estimate decides braking and arrival: count it exactly there.
    const float speed = std::max(agent.Speed(), 0.0f);
    const float brakingRoom = std::max(agent.StoppingDistance(), 0.0f) + ArrivalTolerance +
                              speed * speed / (2.0f * BrakeShare * AccelerationOf(agent)) + 1.0f;
    return lowerBound > brakingRoom ? lowerBound : PathLength(crowdAgent);
}

void NavWorld::WriteAgents(float deltaSeconds) {
    for (NavAgent* agent : agents) {
        if (agent->crowdIndex < 0) {
            continue;
        }
        const dtCrowdAgent* crowdAgent = crowd->getAgent(agent->crowdIndex);
        Transform& transform = agent->GetTransform();
        transform.SetPosition(FromDetour(crowdAgent->npos));
        agent->placedAt = transform.Position();
        const Vector3 heading(crowdAgent->vel[0], 0.0f, crowdAgent->vel[2]);
        if (agent->AngularSpeed() > 0.0f && Vec3::SqrMagnitude(heading) > TurnSpeed * TurnSpeed) {
            transform.SetRotation(Quat::RotateTowards(transform.Rotation(),
                                                      Quat::LookRotation(heading),
                                                      agent->AngularSpeed() * deltaSeconds));
        }
    }
}

}  // namespace engine
