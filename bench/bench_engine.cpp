// Engine overhead: the cost of the frame loop per behaviour update, of resuming routines, of
// a whole headless frame of the shipped Restaurant01 with only the player in it, and of
// entering that restaurant for the first time in a run and again once it has been entered.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth_local.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

using bench_support::ScratchDataFolder;
using bench_support::ShippedContent;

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

// The shipped content on a runtime of its own, saving into a scratch folder, as the game
// opens it (the interface exists before the first scene).
class ShippedGame {
public:
    ShippedGame() : content(ShippedContent()) {}
    // False, with the benchmark skipped, when the folder or the content is missing.
    bool Open(benchmark::State& state) {
        if (!data.Ready() || !content.LoadBuildList()) {
            state.SkipWithError("no data folder or no shipped content");
            return false;
        }
        runtime.SetSceneSource(&content);
        runtime.GetService<Ui>();
        return true;
    }
    bool Enter(benchmark::State& state, const std::string& scene) {
        if (!runtime.LoadSceneNow(content.BuildIndexOf(scene))) {
            state.SkipWithError((scene + " does not load").c_str());
            return false;
        }
        return true;
    }

    ScratchDataFolder data;
    Runtime runtime;
    ContentLibrary content;
};

// Entering a scene should never stall the game for long; the goal for every entry after the
// game's first screen (milliseconds).
constexpr double SceneEntryGoalMilliseconds = 100.0;
double firstEntryMilliseconds = 0.0;
double musicOnDemandMilliseconds = 0.0;

// The first entry into Restaurant01 of a run, as the game makes it: the music maker starts
// with the game, the loading screen shows for a second, then the restaurant loads with
// everything it needs made for the first time. Runs once, before anything else has loaded a
// scene. For reference, the time one music loop takes to make on demand.
void BM_FirstEntryRestaurant01(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    BackgroundMusicMaker music;
    ShippedGame game;
    if (!game.Open(state)) {
        return;
    }
    Runtime& runtime = game.runtime;
    for (auto _ : state) {
        if (!game.Enter(state, "Loading")) {
            return;
        }
        const auto shown = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - shown < std::chrono::seconds(1)) {
            runtime.RunFrame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        const auto begin = std::chrono::steady_clock::now();
        if (!game.Enter(state, "Restaurant01")) {
            return;
        }
        runtime.RunFrame(1.0f / 60.0f);
        firstEntryMilliseconds =
            1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(firstEntryMilliseconds / 1e3);
    }
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(synth::MakeMusic("MusicRestaurant02"));
    musicOnDemandMilliseconds =
        1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["music_on_demand_ms"] = musicOnDemandMilliseconds;
}
BENCHMARK(BM_FirstEntryRestaurant01)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The goal for a frame of the empty restaurant (microseconds), so autoplay runs far faster
// than real time before the first customer arrives.
constexpr double EmptyRestaurantGoalMicroseconds = 5.0;
double emptyRestaurantMicroseconds = 0.0;

// A headless frame of the shipped Restaurant01 as it opens, the player alone in it: loaded as
// the game loads it, stepped at 1/60 s, nothing drawn.
void BM_HeadlessFrameRestaurant01(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    ShippedGame game;
    if (!game.Open(state) || !game.Enter(state, "Restaurant01")) {
        return;
    }
    Runtime& runtime = game.runtime;
    // Past the start passes and the opening routines.
    for (int frame = 0; frame < 120; ++frame) {
        runtime.RunFrame(1.0f / 60.0f);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        runtime.RunFrame(1.0f / 60.0f);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    emptyRestaurantMicroseconds = 1e6 * seconds / static_cast<double>(state.iterations());
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeadlessFrameRestaurant01)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// Entering Restaurant01 when the run has entered it before: building the scene, its start
// pass and first frame (the first entry also makes every built-in sound, once per run).
void BM_ReloadRestaurant01(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    ShippedGame game;
    if (!game.Open(state) || !game.Enter(state, "Restaurant01")) {
        return;
    }
    Runtime& runtime = game.runtime;
    runtime.RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        if (!game.Enter(state, "Restaurant01")) {
            return;
        }
        runtime.RunFrame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_ReloadRestaurant01)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!bench_support::RunBenchmarks(argc, argv)) {
        return 1;
    }
    if (firstEntryMilliseconds > 0.0) {
        std::printf(
            "First entry into Restaurant01 after the loading screen: %.1f ms (goal %.0f ms); "
            "one music loop made on demand takes %.1f ms\n",
            firstEntryMilliseconds, SceneEntryGoalMilliseconds, musicOnDemandMilliseconds);
    }
    if (emptyRestaurantMicroseconds > 0.0) {
        std::printf(
            "Restaurant01, player alone, headless: %.2f us per frame, %.2fx the %.0f us "
            "goal\n",
            emptyRestaurantMicroseconds,
            emptyRestaurantMicroseconds / EmptyRestaurantGoalMicroseconds,
            EmptyRestaurantGoalMicroseconds);
    }
    return 0;
}
