// Engine overhead: the cost of the frame loop per behaviour update, and of resuming routines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
public:
    void Update() override { ++updates; }
    int64_t updates = 0;
};

class Host : public Behaviour {};

Routine EveryFrame(int64_t* steps) {
    while (true) {
        co_await NextFrame();
        ++*steps;
    }
}

Routine EveryTinyWait(int64_t* steps) {
    while (true) {
        co_await WaitForSeconds(0.0f);
        ++*steps;
    }
}

// One frame with N behaviours, each on its own object; reported per behaviour.
void BM_BehaviourUpdatePerFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    const int64_t count = state.range(0);
    for (int64_t index = 0; index < count; ++index) {
        SceneObject::Create("object").AddComponent<Counter>();
    }
    runtime.RunFrame(1.0f / 60.0f);  // start pass
    for (auto _ : state) {
        runtime.RunFrame(1.0f / 60.0f);
    }
    // Seconds per behaviour update, printed with an SI prefix ("5.8n" is 5.8 ns).
    state.counters["per_behaviour"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourUpdatePerFrame)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// One frame resuming N routines that wait for the next frame; reported per resume.
template <Routine (*Body)(int64_t*)>
void BM_RoutineResume(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    const int64_t count = state.range(0);
    int64_t steps = 0;
    Host& host = SceneObject::Create("host").AddComponent<Host>();
    for (int64_t index = 0; index < count; ++index) {
        host.StartRoutine(Body(&steps));
    }
    runtime.RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        runtime.RunFrame(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(steps);
    state.counters["per_resume"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume<EveryFrame>)
    ->Name("BM_RoutineResume/NextFrame")
    ->Arg(10'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutineResume<EveryTinyWait>)
    ->Name("BM_RoutineResume/WaitForSeconds")
    ->Arg(10'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
