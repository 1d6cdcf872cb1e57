// Headless autoplay speed: the bot playing the shipped Restaurant01 from a fresh save, in game
// seconds per wall second. Goal: 1000x, so ten game minutes take under a second. The last
// line printed is the measured speed against the goal, with a fixed reference workload timed
// between the runs: the machine is shared, so compare two builds by speed times reference time,
// which holds still while the machine's load moves both.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/audio/AudioClip.h"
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
double referenceSeconds = 0.0;  // per run of the reference workload

// A fixed load of arithmetic and memory traffic that nothing in the game changes, timed in
// seconds.
double TimeReferenceWorkload() {
    constexpr size_t Floats = 1 << 18;  // 1 MB: beyond the first cache levels
    std::vector<float> values(Floats, 1.0f);
    uint32_t state = 2463534242u;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 40; ++round) {
        for (size_t index = 0; index < Floats; ++index) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const size_t other = state & (Floats - 1);
            values[index] = 0.5f * values[index] + 0.25f * values[other] + 0.25f;
        }
    }
    benchmark::DoNotOptimize(values.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Game seconds of autoplay per iteration, as the headless game runs them.
void BM_AutoplayRestaurant01(benchmark::State& state) {
    const double gameSeconds = static_cast<double>(state.range(0));
    const auto frames = static_cast<int64_t>(gameSeconds / FrameSeconds);
    double wallTotal = 0.0;
    double referenceTotal = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        referenceTotal += TimeReferenceWorkload();
        // The game makes its sounds and music loops on a worker while the loading scene runs;
        // made here, the first iteration times frames only, like the others.
        for (const std::string& name : engine::AudioClip::BuiltInNames()) {
            engine::AudioClip::FindAsset(name);
        }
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
    referenceSeconds = referenceTotal / static_cast<double>(state.iterations());
    state.counters["gameSecondsPerWallSecond"] = measuredSpeed;
    state.counters["referenceSeconds"] = referenceSeconds;
}
BENCHMARK(BM_AutoplayRestaurant01)->Arg(600)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!bench_support::RunBenchmarks(argc, argv)) {
        return 1;
    }
    if (measuredSpeed > 0.0) {
        std::printf(
            "Restaurant01 autoplay, headless: %.0fx game seconds per wall second (goal %.0fx); "
            "reference workload %.1f ms, speed x reference %.1f\n",
            measuredSpeed, SpeedGoal, 1e3 * referenceSeconds, measuredSpeed * referenceSeconds);
    }
    return 0;
}
