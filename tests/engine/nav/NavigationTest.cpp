// Navigation: the mesh from floors and obstacles, agents walking, arriving and braking to exactly
// zero, destinations off the mesh, crowd avoidance, and agents leaving and rejoining the crowd.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAvoidance.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/nav/Navigation.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Walks agents over meshes built from floor and obstacle boxes, and checks where they end up, how
// close they pass and whether they come fully to rest. A typical test places its objects, steps
// once so the mesh exists and the agents join it, sets destinations, then steps until the shared
// arrival test passes or a time limit runs out. Limits are reckoned from the distance at 3.5 units
// per second plus some slack. Elapsed time is the sum of this constant over the steps, not a clock
// reading, so it must match the length of a stepped frame.
constexpr float Frame = 1.0f / 60.0f;

// The test the game's customers and employees use.
bool Arrived(const NavAgent& agent) {
    // A pending path or a remaining distance beyond the stopping distance rules out arrival,
    // whatever the velocity.
    if (agent.PathPending() || agent.RemainingDistance() > agent.StoppingDistance()) {
        return false;
    }
    // The speed is compared with exactly zero, without a tolerance, so an agent that keeps its
    // path and creeps on forever never counts as arrived.
    return !agent.HasPath() || Vec3::SqrMagnitude(agent.Velocity()) == 0.0f;
}

// Leaves out height, so an agent resting slightly above or below y = 0 does not add to the
// distance.
float FlatDistance(Vector3 a, Vector3 b) {
    return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

class NavigationTest : public testing_support::EngineFixture {
protected:
    // A floor whose top face is at y = 0, centred on (x, z).
    void AddFloor(float x, float z, float width, float depth) {
        SceneObject& floor = SceneObject::Create("Floor");
        // Half the height of 0.2 above -0.1 gives the top at 0; change one number and the other
        // must follow.
        floor.GetTransform().SetPosition(Vector3(x, -0.1f, z));
        floor.AddComponent<NavWalkable>().size = Vector3(width, 0.2f, depth);
    }
    SceneObject& AddObstacle(Vector3 center, Vector3 size, float yawDegrees = 0.0f) {
        SceneObject& box = SceneObject::Create("Obstacle");
        box.GetTransform().SetPosition(center);
        box.GetTransform().SetEulerAngles(Vector3(0.0f, yawDegrees, 0.0f));
        box.AddComponent<NavObstacle>().size = size;
        return box;
    }
    NavAgent& AddAgent(const std::string& name, Vector3 position) {
        SceneObject& object = SceneObject::Create(name);
        // Placed before the component is added, so the agent never exists at the default position.
        object.GetTransform().SetPosition(position);
        return object.AddComponent<NavAgent>();
    }
    Navigation& Nav() { return runtime->GetService<Navigation>(); }

    // Steps until every agent passes the arrival test; the seconds it took, or -1 past `limit`.
    float StepUntilArrived(const std::vector<NavAgent*>& walkers, float limit) {
        float elapsed = 0.0f;
        // The check comes before the step, so walkers that have already arrived give 0. Callers
        // must therefore test for >= 0, as 0 is a success and not a failure.
        while (elapsed <= limit) {
            // They must all be arrived in the same frame; one that arrives and is then pushed away
            // again does not count.
            if (std::all_of(walkers.begin(), walkers.end(),
                            [](NavAgent* agent) { return Arrived(*agent); })) {
                return elapsed;
            }
            StepFrames(1);
            elapsed += Frame;
        }
        return -1.0f;
    }
};

TEST_F(NavigationTest, AgentBrakesToExactlyZeroAtItsStoppingDistanceAndStaysArrived) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
        float tolerance;  // of the final distance to the target, world units
    };
    const std::vector<Case> cases = {
        {0.0f, true, 0.1f}, {0.0f, false, 0.1f}, {1.5f, true, 0.2f}, {1.5f, false, 0.1f}};
    AddFloor(0.0f, 0.0f, 24.0f, 24.0f);
    std::vector<NavAgent*> walkers;
    walkers.reserve(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // The lanes lie at z = -6, -2, 2 and 6, so the four walk side by side and do not cross.
        NavAgent& agent = AddAgent("Walker" + std::to_string(i),
                                   Vector3(-8.0f, 0.0f, -6.0f + 4.0f * static_cast<float>(i)));
        agent.SetStoppingDistance(cases[i].stoppingDistance);
        agent.SetAutoBraking(cases[i].autoBraking);
        walkers.push_back(&agent);
    }
    StepFrames(1);
    for (NavAgent* agent : walkers) {
        const Vector3 start = agent->GetTransform().Position();
        EXPECT_NEAR(start.y, 0.0f, 0.02f) << "standing on the floor's top face";
        EXPECT_TRUE(agent->SetDestination(start + Vector3(16.0f, 0.0f, 0.0f)));
        EXPECT_FALSE(agent->PathPending()) << "the path is found at once on the mesh";
        EXPECT_FALSE(Arrived(*agent));
    }
    // A third of a second: at 8 / s² the speed has reached about 2.7, still below 3.5 but well
    // above the 1 checked here.
    StepFrames(20);
    for (NavAgent* agent : walkers) {
        EXPECT_FALSE(Arrived(*agent)) << "on its way";
        EXPECT_GT(glm::length(agent->Velocity()), 1.0f);
    }

    // 16 units at 3.5 / s, then braking from 3.5 at 8 / s², and the slow last centimetres.
    const float limit = 16.0f / 3.5f + 3.5f / 8.0f + 1.0f;
    EXPECT_GE(StepUntilArrived(walkers, limit), 0.0f) << "every agent arrives in time";

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("stopping distance " + std::to_string(cases[i].stoppingDistance) +
                     (cases[i].autoBraking ? ", auto braking" : ", no auto braking"));
        NavAgent& agent = *walkers[i];
        const Vector3 target = agent.Destination();
        const Vector3 stoppedAt = agent.GetTransform().Position();
        EXPECT_EQ(agent.Velocity(), Vec3::Zero);
        // With a stopping distance of 0 the remaining distance must itself come down to 0, even
        // though the position below may be 0.1 off.
        EXPECT_LE(agent.RemainingDistance(), agent.StoppingDistance());
        EXPECT_NEAR(FlatDistance(stoppedAt, target), cases[i].stoppingDistance, cases[i].tolerance);
        // The walk runs along +x, so 0.95 allows a heading about 18 degrees off.
        EXPECT_GT(agent.GetTransform().Forward().x, 0.95f) << "turned toward where it walked";
    }
    std::vector<Vector3> stoppedAt;
    stoppedAt.reserve(walkers.size());
    for (NavAgent* agent : walkers) {
        stoppedAt.push_back(agent->GetTransform().Position());
    }
    // One more second at rest. The destination is sent again after each step and arrival is
    // checked straight after, so the resend itself must not put the agent back on its way.
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames(1);
        for (size_t i = 0; i < walkers.size(); ++i) {
            // Characters often send their agent to the same point every frame.
            walkers[i]->SetDestination(walkers[i]->Destination());
            ASSERT_TRUE(Arrived(*walkers[i])) << "case " << i << ", frame " << frame;
            // Exact equality: even the smallest creep or jitter fails.
            ASSERT_EQ(walkers[i]->GetTransform().Position(), stoppedAt[i]) << "case " << i;
        }
    }
}

TEST_F(NavigationTest, UnreachableDestinationsEndStillAtTheNearestReachablePoint) {
    struct Case {
        const char* what;
        Vector3 start;
        Vector3 target;
        // The floor or obstacle edge moved by the 0.3 margin. The box reaches x = -1, so its case
        // ends at -1.3; the floor ends at 10, so the others end at 9.7.
        Vector3 expectedEnd;
    };
    // The floor spans x and z in [-10, 10]; agents keep 0.3 from its edges and from obstacles.
    const std::vector<Case> cases = {
        {"inside an obstacle", {-7.0f, 0.0f, -6.0f}, {-0.5f, 0.0f, -6.0f}, {-1.3f, 0.0f, -6.0f}},
        {"off the floor", {-4.0f, 0.0f, 3.0f}, {-4.0f, 0.0f, 15.0f}, {-4.0f, 0.0f, 9.7f}},
        {"on a floor out of reach", {2.0f, 0.0f, 2.0f}, {16.0f, 0.0f, 2.0f}, {9.7f, 0.0f, 2.0f}},
    };
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    AddFloor(16.0f, 0.0f, 4.0f, 20.0f);  // an island beyond a gap
    // Covers x from -1 to 1 and z from -7 to -5. The target at x = -0.5 lies inside, nearest to
    // the west face, which is also the side the agent comes from.
    AddObstacle(Vector3(0.0f, 0.5f, -6.0f), Vector3(2.0f, 1.0f, 2.0f));
    std::vector<NavAgent*> walkers;
    walkers.reserve(cases.size());
    for (const Case& c : cases) {
        walkers.push_back(&AddAgent(c.what, c.start));
    }
    StepFrames(1);
    for (size_t i = 0; i < cases.size(); ++i) {
        // True even for a target that cannot be reached: the call succeeds and the agent heads for
        // the nearest point it can get to.
        EXPECT_TRUE(walkers[i]->SetDestination(cases[i].target)) << cases[i].what;
    }
    // The longest walk is about 7.7 units, or 2.2 seconds, against a limit of 5.4.
    EXPECT_GE(StepUntilArrived(walkers, 12.0f / 3.5f + 2.0f), 0.0f) << "nobody freezes";

    std::vector<Quaternion> headings;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_LT(FlatDistance(walkers[i]->GetTransform().Position(), cases[i].expectedEnd), 0.3f);
        EXPECT_EQ(walkers[i]->Velocity(), Vec3::Zero);
        // Kept to compare after the wait, as an agent still trying to reach its target could turn
        // without moving.
        headings.push_back(walkers[i]->GetTransform().Rotation());
    }
    StepFrames(90);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(Arrived(*walkers[i])) << "it stays arrived rather than trying again";
        EXPECT_EQ(walkers[i]->GetTransform().Rotation(), headings[i]) << "no spinning on the spot";
    }
}

TEST_F(NavigationTest, AgentsSentThroughEachOtherNeverOverlap) {
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    // Both start on z = 0 and each is sent to the other's starting point, so their straight paths
    // meet head-on.
    NavAgent& west = AddAgent("West", Vector3(-5.0f, 0.0f, 0.0f));
    NavAgent& east = AddAgent("East", Vector3(5.0f, 0.0f, 0.0f));
    StepFrames(1);
    west.SetDestination(Vector3(5.0f, 0.0f, 0.0f));
    east.SetDestination(Vector3(-5.0f, 0.0f, 0.0f));

    // Larger than any distance on this floor, whose diagonal is about 28, so the first sample
    // replaces it.
    float closest = 100.0f;
    float elapsed = 0.0f;
    // The cap ends the loop if they block each other; the arrival check after it then fails
    // instead of the test hanging.
    while (!(Arrived(west) && Arrived(east)) && elapsed < 10.0f) {
        StepFrames(1);
        elapsed += Frame;
        closest = std::min(
            closest, FlatDistance(west.GetTransform().Position(), east.GetTransform().Position()));
    }
    EXPECT_TRUE(Arrived(west) && Arrived(east)) << "they get past each other";
    EXPECT_GE(closest, west.Radius() + east.Radius() - 0.05f);
    EXPECT_LT(FlatDistance(west.GetTransform().Position(), Vector3(5.0f, 0.0f, 0.0f)), 0.1f);
    EXPECT_LT(FlatDistance(east.GetTransform().Position(), Vector3(-5.0f, 0.0f, 0.0f)), 0.1f);
}

TEST_F(NavigationTest, AgentKeptOffItsGoalByAnotherStandingThereStopsBesideIt) {
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    // First starts about 3.8 units from the corner and Second about 8, so First gets there well
    // ahead and holds the spot.
    std::vector<NavAgent*> walkers = {&AddAgent("First", Vector3(6.0f, 0.0f, 9.0f)),
                                      &AddAgent("Second", Vector3(4.0f, 0.0f, 4.0f))};
    StepFrames(1);
    // A corner: the first to arrive cannot be pushed off it.
    Vector3 corner;
    // The query point lies outside the floor on both axes, so the nearest mesh point is the
    // corner, near (9.7, 9.7).
    ASSERT_TRUE(Nav().FindNearestPoint(Vector3(12.0f, 0.0f, 12.0f), corner));
    for (NavAgent* agent : walkers) {
        agent->SetDestination(corner);
    }
    EXPECT_GE(StepUntilArrived(walkers, 8.0f / 3.5f + 3.0f), 0.0f)
        << "the one kept off the spot stops beside it instead of pushing forever";
    const Vector3 first = walkers[0]->GetTransform().Position();
    const Vector3 second = walkers[1]->GetTransform().Position();
    EXPECT_LT(FlatDistance(first, corner), 0.1f);
    EXPECT_GE(FlatDistance(first, second), walkers[0]->Radius() + walkers[1]->Radius() - 0.1f);
    EXPECT_LT(FlatDistance(second, corner), 0.8f);
    // Half a second to settle before the reference position is taken; the next half second then
    // measures drift alone.
    StepFrames(30);
    const Vector3 settled = walkers[1]->GetTransform().Position();
    StepFrames(30);
    EXPECT_TRUE(Arrived(*walkers[0]) && Arrived(*walkers[1]));
    EXPECT_LT(FlatDistance(walkers[1]->GetTransform().Position(), settled), 0.01f)
        << "at rest, not pushing";
}

TEST_F(NavigationTest, AgentSteersAroundAnAvoidanceBodyInItsWay) {
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    // Left at the origin, in the middle of the walker's straight line from x = -5 to 5, so
    // arriving without a detour would break the distance check below.
    SceneObject& player = SceneObject::Create("Player");
    NavAvoidance& body = player.AddComponent<NavAvoidance>();
    NavAgent& walker = AddAgent("Walker", Vector3(-5.0f, 0.0f, 0.0f));
    StepFrames(1);
    walker.SetDestination(Vector3(5.0f, 0.0f, 0.0f));

    float closest = 100.0f;
    // At most 10 seconds. The loop also ends when time runs out, so arrival is checked again after
    // it.
    for (int frame = 0; frame < 600 && !Arrived(walker); ++frame) {
        StepFrames(1);
        closest = std::min(closest, FlatDistance(walker.GetTransform().Position(),
                                                 player.GetTransform().Position()));
    }
    EXPECT_TRUE(Arrived(walker));
    EXPECT_LT(FlatDistance(walker.GetTransform().Position(), Vector3(5.0f, 0.0f, 0.0f)), 0.1f);
    EXPECT_GE(closest, walker.Radius() + body.Radius() - 0.05f);
    EXPECT_EQ(player.GetTransform().Position(), Vec3::Zero) << "the crowd never moves the body";
}

TEST_F(NavigationTest, DeactivatedAgentLeavesTheCrowdAndRejoinsWhenReactivated) {
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    NavAgent& sleeper = AddAgent("Sleeper", Vector3(0.0f, 0.0f, -4.0f));
    NavAgent& passer = AddAgent("Passer", Vector3(-5.0f, 0.0f, 0.0f));
    StepFrames(1);
    sleeper.SetDestination(Vector3(0.0f, 0.0f, 8.0f));
    // Getting to 3.5 at 8 / s² takes 0.44 s and 0.77 units; the remaining 0.73 s adds about 2.55,
    // which puts the sleeper near z = -0.7.
    StepFrames(70);  // the sleeper is now near z = 0, in the passer's way
    ASSERT_TRUE(sleeper.HasPath());

    // No step follows before the checks, so leaving the crowd, losing the path and dropping to
    // zero velocity must all happen within this call.
    sleeper.Owner().SetActive(false);
    EXPECT_FALSE(sleeper.IsOnMesh());
    EXPECT_FALSE(sleeper.HasPath());
    EXPECT_EQ(sleeper.Velocity(), Vec3::Zero);
    const Vector3 sleptAt = sleeper.GetTransform().Position();
    // Mirrors the passer's position through the sleeper's. From (-5, 0) past (0, -0.7) the target
    // is (5, -1.4), so the straight path runs over the sleeper's spot.
    passer.SetDestination(2.0f * sleptAt - passer.GetTransform().Position());  // right across
    float closest = 100.0f;
    for (int frame = 0; frame < 240 && !Arrived(passer); ++frame) {
        StepFrames(1);
        closest = std::min(closest, FlatDistance(passer.GetTransform().Position(), sleptAt));
    }
    EXPECT_TRUE(Arrived(passer));
    // An agent still being avoided would keep the passer about two radii away, so coming within
    // 0.1 shows it has left the crowd.
    EXPECT_LT(closest, 0.1f) << "the passer walks straight through where the sleeper was";
    EXPECT_EQ(sleeper.GetTransform().Position(), sleptAt) << "nothing moves it while inactive";

    // Moved and given a new destination while inactive: on waking it must start from here and not
    // from where it fell asleep, and the request must outlast the wait.
    sleeper.GetTransform().SetPosition(Vector3(-6.0f, 0.0f, 6.0f));
    EXPECT_TRUE(sleeper.SetDestination(Vector3(-6.0f, 0.0f, -6.0f)));
    EXPECT_TRUE(sleeper.PathPending()) << "kept until it is back on the mesh";
    sleeper.Owner().SetActive(true);
    StepFrames(1);
    EXPECT_TRUE(sleeper.IsOnMesh());
    EXPECT_FALSE(sleeper.PathPending());
    EXPECT_GE(StepUntilArrived({&sleeper}, 12.0f / 3.5f + 1.5f), 0.0f);
    EXPECT_LT(FlatDistance(sleeper.GetTransform().Position(), Vector3(-6.0f, 0.0f, -6.0f)), 0.1f);
}

TEST_F(NavigationTest, StoppedAgentBrakesToRestKeepsItsPathAndWalksOnWhenStarted) {
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    NavAgent& agent = AddAgent("Agent", Vector3(-6.0f, 0.0f, 0.0f));
    StepFrames(1);
    agent.SetDestination(Vector3(6.0f, 0.0f, 0.0f));
    // Two thirds of a second, longer than the 0.44 needed to reach full speed, so the braking
    // below starts from 3.5.
    StepFrames(40);
    agent.SetStopped(true);
    // Braking from 3.5 at 8 / s² takes 0.4375 s, or 26.25 frames; that is cut to 26 and two are
    // added for rounding.
    StepFrames(static_cast<int>(3.5f / 8.0f / Frame) + 2);
    EXPECT_EQ(agent.Velocity(), Vec3::Zero) << "braked at its acceleration";
    EXPECT_TRUE(agent.HasPath());
    // Its velocity is zero, so only the distance left to the target keeps it from counting as
    // arrived.
    EXPECT_FALSE(Arrived(agent)) << "stopped short is not arrived";
    const Vector3 heldAt = agent.GetTransform().Position();
    StepFrames(30);
    EXPECT_EQ(agent.GetTransform().Position(), heldAt);

    agent.SetStopped(false);
    // No new destination is set, so it can only finish by following the path it kept.
    EXPECT_GE(StepUntilArrived({&agent}, 12.0f / 3.5f + 1.5f), 0.0f);
    EXPECT_LT(FlatDistance(agent.GetTransform().Position(), Vector3(6.0f, 0.0f, 0.0f)), 0.1f);
}

TEST_F(NavigationTest, CrowdGrowsForNewcomersWhileOthersWalkOn) {
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    std::vector<NavAgent*> standing;
    // Nine columns of seven make 63 agents, 64 with the walker. They fill z from -9 to -1.8, well
    // clear of the walker's line at z = 8.
    for (int column = 0; column < 9; ++column) {
        for (int row = 0; row < 7; ++row) {
            standing.push_back(
                &AddAgent("Standing", Vector3(-9.0f + 1.2f * static_cast<float>(column), 0.0f,
                                              -9.0f + 1.2f * static_cast<float>(row))));
        }
    }
    NavAgent& walker = AddAgent("Walker", Vector3(-8.0f, 0.0f, 8.0f));
    StepFrames(1);
    walker.SetDestination(Vector3(8.0f, 0.0f, 8.0f));
    StepFrames(30);

    // More agents than the crowd was first made for.
    std::vector<NavAgent*> newcomers;
    newcomers.reserve(8);
    for (int i = 0; i < 8; ++i) {
        newcomers.push_back(
            &AddAgent("Newcomer", Vector3(4.0f + static_cast<float>(i), 0.0f, -5.0f)));
    }
    // One step has to take in the newcomers without dropping anyone; the checks below cover the
    // new agents, the standing ones and the walker's path in turn.
    StepFrames(1);
    for (NavAgent* agent : newcomers) {
        EXPECT_TRUE(agent->IsOnMesh());
    }
    EXPECT_TRUE(std::all_of(standing.begin(), standing.end(),
                            [](NavAgent* agent) { return agent->IsOnMesh(); }));
    EXPECT_TRUE(walker.HasPath()) << "the walker keeps its destination";
    // The walker is not sent again, so arriving shows that its path and its movement both outlast
    // the growth.
    EXPECT_GE(StepUntilArrived({&walker}, 16.0f / 3.5f + 1.5f), 0.0f);
    EXPECT_LT(FlatDistance(walker.GetTransform().Position(), Vector3(8.0f, 0.0f, 8.0f)), 0.1f);
}

TEST_F(NavigationTest, MeshLeavesOutObstacleBoxesInactiveAndRotatedOnesAlike) {
    // Must be set up before the first step, which builds the mesh, or the count at the end would
    // miss that build.
    LogCapture log;
    AddFloor(0.0f, 0.0f, 20.0f, 20.0f);
    SceneObject& unbought = AddObstacle(Vector3(-5.0f, 0.5f, 0.0f), Vector3(4.0f, 1.0f, 4.0f));
    unbought.SetActive(false);
    // Turned by 90 degrees, the 8 by 0.4 box covers x from 4.8 to 5.2 and z from -4 to 4. Unturned
    // it would cover x from 1 to 9, which is why (8, 0, 0) is probed as open floor.
    AddObstacle(Vector3(5.0f, 0.5f, 0.0f), Vector3(8.0f, 1.0f, 0.4f), 90.0f);  // runs along z
    AddObstacle(Vector3(0.0f, 0.1f, 7.0f), Vector3(2.0f, 0.2f, 2.0f));         // lower than a step
    StepFrames(1);
    ASSERT_TRUE(Nav().HasMesh());

    struct Probe {
        const char* what;
        Vector3 point;
        float expectedShift;  // how far the nearest mesh point is, world units
    };
    // A shift is the way to the nearest box face plus the 0.3 margin. From x = -5.5 the station's
    // face at -7 is 1.5 away, giving 1.8; from x = 5.1 the wall's face at 5.2 is 0.1 away, giving
    // 0.4.
    const std::vector<Probe> probes = {
        {"inside the inactive station", {-5.5f, 0.0f, 0.0f}, 2.0f - 0.5f + 0.3f},
        {"inside the turned wall", {5.1f, 0.0f, 2.0f}, 0.1f + 0.3f},
        {"where the wall would be unturned", {8.0f, 0.0f, 0.0f}, 0.0f},
        {"on a low obstacle", {0.0f, 0.0f, 7.0f}, 1.0f + 0.3f},
        {"open floor", {0.0f, 0.0f, -5.0f}, 0.0f},
    };
    for (const Probe& probe : probes) {
        Vector3 nearest;
        ASSERT_TRUE(Nav().FindNearestPoint(probe.point, nearest)) << probe.what;
        EXPECT_NEAR(FlatDistance(nearest, probe.point), probe.expectedShift, 0.12f) << probe.what;
    }

    unbought.SetActive(true);  // bought
    // Gives a rebuild several frames to show up in the log, in case it would not come at once.
    StepFrames(5);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "built the mesh"), 1)
        << "buying a station does not rebuild the mesh";
}

TEST_F(NavigationTest, ContentSetsTheFieldsAndEachLoadedSceneGetsItsOwnMesh) {
    // The order fixes the indices used for loading below: 0 is Narrow and 1 is Wide.
    UseContent({"Narrow", "Wide"});
    // The counter is as wide as the floor and covers z from 4.5 to 5.5, so it cuts the floor in
    // two. Speed 5 and acceleration 20 differ from the 3.5 and 8 reckoned with elsewhere, so
    // reading them back shows the content was applied.
    WriteContent("scenes/Narrow.json", R"({"objects": [
        {"name": "Floor", "components": [
            {"type": "NavWalkable", "center": [0, -0.1, 0], "size": [4, 0.2, 20]}]},
        {"name": "Counter", "active": false, "position": [0, 0, 5], "components": [
            {"type": "NavObstacle", "center": [0, 0.5, 0], "size": [4, 1, 1]}]},
        {"name": "Customer", "position": [0, 0, -6], "components": [
            {"type": "NavAgent", "speed": 5, "acceleration": 20, "angularSpeed": 360,
             "stoppingDistance": 0.5, "radius": 0.4, "height": 2, "autoBraking": false}]},
        {"name": "Player", "position": [1, 0, 0], "components": [
            {"type": "NavAvoidance", "radius": 0.5}]}
    ]})");
    WriteContent("scenes/Wide.json", R"({"objects": [
        {"name": "Floor", "components": [{"type": "NavWalkable", "size": [30, 0.2, 30]}]}
    ]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    Scene& scene = runtime->ActiveScene();
    NavAgent* customer = scene.FindByPath("Customer")->GetComponent<NavAgent>();
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Speed(), 5.0f);
    EXPECT_EQ(customer->Acceleration(), 20.0f);
    EXPECT_EQ(customer->AngularSpeed(), 360.0f);
    EXPECT_EQ(customer->StoppingDistance(), 0.5f);
    EXPECT_EQ(customer->Radius(), 0.4f);
    EXPECT_EQ(customer->Height(), 2.0f);
    EXPECT_FALSE(customer->AutoBraking());
    EXPECT_EQ(scene.FindByPath("Player")->GetComponent<NavAvoidance>()->Radius(), 0.5f);
    const NavObstacle* counter = scene.FindByPath("Counter")->GetComponent<NavObstacle>();
    EXPECT_EQ(counter->center, Vector3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(counter->size, Vector3(4.0f, 1.0f, 1.0f));

    // The target lies behind the counter, so the customer can get close to it but never reach it.
    EXPECT_TRUE(customer->SetDestination(Vector3(0.0f, 0.0f, 8.0f)));
    EXPECT_TRUE(customer->PathPending()) << "no mesh before the first step of the scene";
    StepFrames(1);
    EXPECT_FALSE(customer->PathPending());
    EXPECT_GE(StepUntilArrived({customer}, 10.0f), 0.0f);
    EXPECT_LT(customer->GetTransform().Position().z, 5.0f - 0.5f)
        << "the inactive counter spans the narrow floor, so the customer stops before it";

    Vector3 nearest;
    // Ten units out, while the narrow floor ends at x = 2. The same query after the next load
    // tells which scene's mesh answers.
    ASSERT_TRUE(Nav().FindNearestPoint(Vector3(10.0f, 0.0f, 0.0f), nearest));
    EXPECT_LT(nearest.x, 2.0f) << "the narrow floor";
    // The customer and counter pointers belong to the first scene and are not used from here on.
    ASSERT_TRUE(runtime->LoadSceneNow(1));
    // The new scene's mesh is built in its first step, so the query has to wait for it.
    StepFrames(1);
    ASSERT_TRUE(Nav().FindNearestPoint(Vector3(10.0f, 0.0f, 0.0f), nearest));
    EXPECT_NEAR(nearest.x, 10.0f, 0.01f) << "the wide floor of the scene loaded since";
}

}  // namespace
