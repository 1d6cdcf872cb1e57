// Headless autoplay speed: the bot playing the shipped Restaurant01 from a fresh save, in game
// seconds per wall second. Goal: 1000x, so ten game minutes take under a second. The last
// line printed is the measured speed against the goal.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunTally.h"

namespace {

using bench_support::ScratchDataFolder;
using bench_support::ShippedContent;

constexpr double SpeedGoal = 1000.0;  // game seconds per wall second
constexpr float FrameSeconds = 1.0f / 60.0f;
double measuredSpeed = 0.0;

// Game seconds of autoplay per iteration, as the headless game runs them.
void BM_AutoplayRestaurant01(benchmark::State& state) {
    const double gameSeconds = static_cast<double>(state.range(0));
    const auto frames = static_cast<int64_t>(gameSeconds / FrameSeconds);
    double wallTotal = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        ScratchDataFolder data;
        engine::Random::Shared().Seed(1);
        engine::Runtime runtime;
        engine::ContentLibrary content(ShippedContent());
        if (!data.Ready() || !content.LoadBuildList()) {
            state.SkipWithError("no data folder or no shipped content");
            return;
        }
        runtime.SetSceneSource(&content);
        runtime.GetService<engine::Ui>();
        if (!runtime.LoadSceneNow(content.BuildIndexOf("Restaurant01"))) {
            state.SkipWithError("Restaurant01 does not load");
            return;
        }
        game::AutoplayBot bot;
        game::RunTally tally;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int64_t frame = 0; frame < frames; ++frame) {
            bot.Step();
            runtime.RunFrame(FrameSeconds);
            tally.Observe(engine::Time::Now());
        }
        wallTotal +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        benchmark::DoNotOptimize(tally.PurchaseTimes().size());
        if (bot.Stuck() != 0) {
            state.SkipWithError("the bot got stuck");
        }
        state.ResumeTiming();
    }
    measuredSpeed = gameSeconds * static_cast<double>(state.iterations()) / wallTotal;
    state.counters["gameSecondsPerWallSecond"] = measuredSpeed;
}
BENCHMARK(BM_AutoplayRestaurant01)->Arg(600)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (measuredSpeed > 0.0) {
        std::printf(
            "Restaurant01 autoplay, headless: %.0fx game seconds per wall second (goal %.0fx)\n",
            measuredSpeed, SpeedGoal);
    }
    return 0;
}
