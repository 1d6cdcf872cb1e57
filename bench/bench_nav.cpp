// Navigation cost in a restaurant-sized scene (a 30 x 40 floor with walls, counters, machines and
// tables): the navigation step per agent per frame with 25 and 100 agents walking to random
// points (sent on again when they arrive), and building the mesh.
// Run with --benchmark_repetitions to get medians; the goal is at most 10 us per agent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/nav/Navigation.h"

using namespace engine;

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr float HalfWidth = 15.0f;  // world units, along x
constexpr float HalfDepth = 20.0f;  // world units, along z

void AddBox(Vector3 center, Vector3 size) {
    SceneObject& box = SceneObject::Create("Obstacle");
    box.GetTransform().SetPosition(center);
    box.AddComponent<NavObstacle>().size = size;
}

// Outer walls, two counters, three machines and twelve tables: 21 obstacles.
void BuildRestaurant() {
    SceneObject& floor = SceneObject::Create("Floor");
    floor.GetTransform().SetPosition(Vector3(0.0f, -0.1f, 0.0f));
    floor.AddComponent<NavWalkable>().size = Vector3(2.0f * HalfWidth, 0.2f, 2.0f * HalfDepth);
    AddBox(Vector3(0.0f, 1.5f, HalfDepth), Vector3(2.0f * HalfWidth, 3.0f, 0.3f));
    AddBox(Vector3(0.0f, 1.5f, -HalfDepth), Vector3(2.0f * HalfWidth, 3.0f, 0.3f));
    AddBox(Vector3(HalfWidth, 1.5f, 0.0f), Vector3(0.3f, 3.0f, 2.0f * HalfDepth));
    AddBox(Vector3(-HalfWidth, 1.5f, 0.0f), Vector3(0.3f, 3.0f, 2.0f * HalfDepth));
    AddBox(Vector3(-7.0f, 0.5f, 12.0f), Vector3(8.0f, 1.0f, 1.2f));
    AddBox(Vector3(7.0f, 0.5f, 12.0f), Vector3(8.0f, 1.0f, 1.2f));
    for (int machine = 0; machine < 3; ++machine) {
        AddBox(Vector3(-10.0f + 4.0f * static_cast<float>(machine), 0.75f, 17.0f),
               Vector3(2.0f, 1.5f, 1.5f));
    }
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            AddBox(Vector3(-8.0f + 8.0f * static_cast<float>(column), 0.4f,
                           -14.0f + 6.0f * static_cast<float>(row)),
                   Vector3(1.6f, 0.8f, 1.6f));
        }
    }
}

Vector3 RandomPoint(Random& random) {
    return Vector3(random.Range(-HalfWidth, HalfWidth), 0.0f, random.Range(-HalfDepth, HalfDepth));
}

// Sends its agent to a new random point each time it passes the characters' arrival test.
class Wanderer : public Behaviour {
public:
    NavAgent* agent = nullptr;
    Random* random = nullptr;

    void Update() override {
        const bool arrived = !agent->PathPending() &&
                             agent->RemainingDistance() <= agent->StoppingDistance() &&
                             (!agent->HasPath() || Vec3::SqrMagnitude(agent->Velocity()) == 0.0f);
        if (arrived) {
            agent->SetDestination(RandomPoint(*random));
        }
    }
};

void BM_NavigationStepPerAgent(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    Random random(7);
    BuildRestaurant();
    const int64_t count = state.range(0);
    for (int64_t index = 0; index < count; ++index) {
        SceneObject& object = SceneObject::Create("Agent");
        object.GetTransform().SetPosition(RandomPoint(random));
        Wanderer& wanderer = object.AddComponent<Wanderer>();
        wanderer.agent = &object.AddComponent<NavAgent>();
        wanderer.random = &random;
    }
    // The physics phase comes just before navigation, and this handler runs after the
    // navigation service's own: between them is the navigation step alone.
    std::chrono::steady_clock::time_point stepStarted;
    double stepSeconds = 0.0;
    runtime.AddPhaseHandler(FramePhase::Physics,
                            [&] { stepStarted = std::chrono::steady_clock::now(); });
    runtime.AddPhaseHandler(FramePhase::Navigation, [&] {
        stepSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStarted).count();
    });
    for (int frame = 0; frame < 120; ++frame) {
        runtime.RunFrame(Frame);  // the mesh is built, and the agents spread out
    }
    double totalSeconds = 0.0;
    for (auto _ : state) {
        runtime.RunFrame(Frame);
        state.SetIterationTime(stepSeconds);
        totalSeconds += stepSeconds;
    }
    // Seconds per agent per frame, printed with an SI prefix ("3.2u" is 3.2 us).
    state.counters["per_agent"] = benchmark::Counter(totalSeconds / static_cast<double>(count),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NavigationStepPerAgent)
    ->Arg(25)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BuildRestaurantMesh(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    BuildRestaurant();
    Navigation& navigation = runtime.GetService<Navigation>();
    for (auto _ : state) {
        navigation.RequestRebuild();
        benchmark::DoNotOptimize(navigation.HasMesh());
    }
}
BENCHMARK(BM_BuildRestaurantMesh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
