// Tween cost: advancing 64,000 running float tweens per frame, ours against the tweeny library
// on the same workload, and allocations per tween start once the record pool is warm.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

// Counts heap allocations so the benchmark can show that starting tweens makes none.
namespace {
std::atomic<int64_t> allocations{0};
}
void* operator new(size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
// GCC sees malloc/free inside replaced global operators as a mismatch; they are the pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

using namespace engine;

namespace {

constexpr int TweenCount = 64'000;
constexpr float FrameSeconds = 1.0f / 60.0f;
std::map<std::string, double> medians;  // nanoseconds per tween per frame, by library

class Owner : public Behaviour {};

void BM_OursFloatTweens(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    Owner& owner = SceneObject::Create("owner").AddComponent<Owner>();
    TweenSystem& system = runtime.GetService<TweenSystem>();
    std::vector<float> values(TweenCount, 0.0f);
    for (float& value : values) {
        Tweens::Float(owner, value, 1.0f, 1e6f);  // long enough to stay running
    }
    system.Advance(FrameSeconds, FrameSeconds);  // first advance reads the start values
    for (auto _ : state) {
        system.Advance(FrameSeconds, FrameSeconds);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(TweenCount) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OursFloatTweens)->Unit(benchmark::kMicrosecond);

void BM_TweenyFloatTweens(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(TweenCount);
    for (int index = 0; index < TweenCount; ++index) {
        tweens.push_back(
            tweeny::from(0.0f).to(1.0f).during(1'000'000'000).via(tweeny::easing::quadraticOut));
    }
    std::vector<float> values(TweenCount, 0.0f);
    for (auto _ : state) {
        for (int index = 0; index < TweenCount; ++index) {
            values[index] = tweens[index].step(16);  // tweeny counts whole milliseconds
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(TweenCount) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenyFloatTweens)->Unit(benchmark::kMicrosecond);

// Starting and finishing tweens, each with both actions, in a warm pool: allocations per start.
void BM_StartTweenWarmPool(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    SceneObject& item = SceneObject::Create("item");
    TweenSystem& system = runtime.GetService<TweenSystem>();
    system.Reserve(1024);
    int completions = 0;
    int kills = 0;
    const int64_t before = allocations.load();
    int64_t started = 0;
    for (auto _ : state) {
        for (int index = 0; index < 256; ++index) {
            Tweens::Jump(item, Vector3(1, 0, 0), 5.0f, 1, 0.01f)
                .OnComplete([&completions] { ++completions; })
                .OnKill([&kills] { ++kills; });
        }
        started += 256;
        system.Advance(1.0f, 1.0f);  // finishes them all, returning the records
    }
    state.counters["allocations_per_start"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(started);
    benchmark::DoNotOptimize(completions);
    benchmark::DoNotOptimize(kills);
}
BENCHMARK(BM_StartTweenWarmPool);

// Keeps the median of each float-tween run for the ratio line.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") {
                continue;
            }
            auto perTween = run.counters.find("per_tween");
            if (perTween != run.counters.end()) {
                medians[run.run_name.function_name] = perTween->second.value * 1e9;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Medians need repetitions; give them unless the caller chose.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    bool chosen = false;
    for (char* argument : arguments) {
        chosen = chosen || std::string(argument).rfind("--benchmark_repetitions", 0) == 0;
    }
    if (!chosen) {
        arguments.push_back(repetitions.data());
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = medians["BM_OursFloatTweens"];
    const double tweeny = medians["BM_TweenyFloatTweens"];
    if (ours > 0.0 && tweeny > 0.0) {
        std::printf("median ns per tween per frame: ours %.2f, tweeny %.2f\n", ours, tweeny);
        std::printf("ratio ours / tweeny: %.3f\n", ours / tweeny);
    }
    return 0;
}
