// Renderer cost: a restaurant-like scene drawn offscreen on llvmpipe with two raster threads
// (floor, walls, counters, tables, 300 food items in view, 20 people built from limbs), at
// the window's 540 x 960 and the reference 1080 x 1920 (also with the scene drawn at half that
// and stretched). Reports the median frame time (scene, shadows, interface and finish) and the
// draw calls, instances and triangles of a frame.
// Uses the shipped content/models when they are there, placeholder models otherwise. A second
// benchmark draws the shipped Restaurant01 itself from its camera, with the same load, and a
// third Restaurant02 and Restaurant03 at their busiest (every station bought). The last lines
// print the goals as ratios against the plain lit fill, and each restaurant's draw calls and
// triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchSupport.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"

using namespace engine;

namespace {

using bench_support::ShippedContent;

// Each case's median frame and statistics by its scene and size ("Floor0-1080x1920"), for the
// ratios printed after the run.
struct Measured {
    double medianMilliseconds = 0.0;
    int drawCalls = 0;
    int64_t triangles = 0;
};
std::map<std::string, Measured> measured;

// llvmpipe reads its thread count when the first context is made: set it before anything.
[[maybe_unused]] const bool rasterThreadsSet = setenv("LP_NUM_THREADS", "2", 1) == 0;

const std::vector<std::string> ModelsUsed = {
    "FloorTile", "FloorTileDark", "Wall",       "Counter",   "Table",     "Chair",     "Burger",
    "Donut",     "PersonBody",    "PersonHead", "PersonArm", "PersonLeg", "PersonShin"};

// Simple stand-ins of about the shipped models' size and triangle count.
const std::vector<std::pair<std::string, std::string>> PlaceholderModels = {
    {"FloorTile", R"({"parts": [{"shape": "box", "position": [0, -0.02, 0],
        "size": [1, 0.04, 1], "color": "#f7efe1"}]})"},
    {"FloorTileDark", R"({"parts": [{"shape": "box", "position": [0, -0.02, 0],
        "size": [1, 0.04, 1], "color": "#bfe6e0"}]})"},
    {"Wall", R"({"parts": [{"shape": "box", "position": [0, 1.2, 0], "size": [2, 2.4, 0.2],
        "color": "#f3d9b1"}, {"shape": "box", "position": [0, 0.3, -0.11],
        "size": [2, 0.6, 0.04], "color": "#a86b3c"}]})"},
    {"Counter", R"({"parts": [{"shape": "box", "position": [0, 0.45, 0], "size": [3, 0.9, 0.8],
        "color": "#b27848"}, {"shape": "box", "position": [0, 0.92, 0],
        "size": [3.1, 0.05, 0.9], "color": "#f2f2f2"}]})"},
    {"Table", R"({"parts": [{"shape": "box", "position": [0, 0.72, 0], "size": [1, 0.06, 1],
        "color": "#e8c48f"}, {"shape": "cylinder", "position": [0, 0.36, 0], "radius": 0.06,
        "height": 0.72, "color": "#6d6d6d"}]})"},
    {"Chair", R"({"parts": [{"shape": "box", "position": [0, 0.45, 0], "size": [0.45, 0.06, 0.45],
        "color": "#e07a6a"}, {"shape": "box", "position": [0, 0.75, 0.2],
        "size": [0.45, 0.6, 0.06], "color": "#c0643f"}]})"},
    {"Burger", R"({"parts": [{"shape": "cylinder", "position": [0, 0.035, 0], "radius": 0.15,
        "height": 0.07, "color": "#e9a24c"}, {"shape": "cylinder", "position": [0, 0.095, 0],
        "radius": 0.158, "height": 0.05, "color": "#8a5236"}, {"shape": "torus",
        "position": [0, 0.134, 0], "radius": 0.14, "tube": 0.022, "color": "#7cc45a"},
        {"shape": "sphere", "position": [0, 0.158, 0], "radius": 0.145, "color": "#f0b055"}]})"},
    {"Donut", R"({"parts": [{"shape": "torus", "position": [0, 0.05, 0], "radius": 0.12,
        "tube": 0.05, "color": "#e8b071"}, {"shape": "torus", "position": [0, 0.07, 0],
        "radius": 0.12, "tube": 0.04, "color": "#f49ac1"}]})"},
    {"PersonBody", R"({"parts": [{"shape": "capsule", "position": [0, 0.24, 0], "radius": 0.19,
        "height": 0.6, "color": "#7fb8ea"}]})"},
    {"PersonHead", R"({"parts": [{"shape": "sphere", "position": [0, 0.18, 0], "radius": 0.18,
        "color": "#f2c9a0"}]})"},
    {"PersonArm", R"({"parts": [{"shape": "capsule", "position": [0, -0.22, 0], "radius": 0.06,
        "height": 0.5, "color": "#7fb8ea"}]})"},
    {"PersonLeg", R"({"parts": [{"shape": "capsule", "position": [0, -0.2, 0], "radius": 0.07,
        "height": 0.42, "color": "#3e4f73"}]})"},
    {"PersonShin", R"({"parts": [{"shape": "capsule", "position": [0, -0.2, 0], "radius": 0.06,
        "height": 0.42, "color": "#3e4f73"}, {"shape": "box", "position": [0, -0.4, 0.04],
        "size": [0.12, 0.08, 0.22], "color": "#e05a4e"}]})"},
};

// The shipped content when it has every model the scene uses; otherwise placeholders in
// a temporary folder (returned in `scratch`, removed by the caller).
std::string ContentFolder(std::string& scratch) {
    const std::string shipped = ShippedContent();
    const bool complete = std::all_of(ModelsUsed.begin(), ModelsUsed.end(), [&](auto& name) {
        return std::filesystem::exists(shipped + "/models/" + name + ".json");
    });
    if (complete) {
        return shipped;
    }
    scratch = (std::filesystem::temp_directory_path() / "stackserve-bench-render").string();
    std::filesystem::create_directories(scratch + "/models");
    for (const auto& [name, text] : PlaceholderModels) {
        std::ofstream(scratch + "/models/" + name + ".json") << text;
    }
    return scratch;
}

SceneObject& Place(const char* model, Vector3 position, float yawDegrees = 0.0f,
                   SceneObject* parent = nullptr) {
    SceneObject& object = SceneObject::Create(model, parent);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalEulerAngles(Vector3(0.0f, yawDegrees, 0.0f));
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
    renderer.SetModel(model);
    // As the content sets them: nothing lies under the floor to shade, and food and people
    // do not take shadows.
    const std::string_view name(model);
    renderer.SetCastShadows(name.rfind("Floor", 0) != 0);
    renderer.SetReceiveShadows(name != "Burger" && name != "Donut" && name.rfind("Person", 0) != 0);
    return object;
}

// A person as the game builds one: torso with head, arms, and legs with shins below them.
void PlacePerson(Vector3 position, float yawDegrees) {
    SceneObject& root = SceneObject::Create("Person");
    root.GetTransform().SetPosition(position);
    root.GetTransform().SetEulerAngles(Vector3(0.0f, yawDegrees, 0.0f));
    SceneObject& torso = Place("PersonBody", Vector3(0.0f, 0.82f, 0.0f), 0.0f, &root);
    Place("PersonHead", Vector3(0.0f, 0.5f, 0.0f), 0.0f, &torso);
    for (float side : {-1.0f, 1.0f}) {
        Place("PersonArm", Vector3(0.25f * side, 0.43f, 0.0f), 0.0f, &torso);
        SceneObject& leg = Place("PersonLeg", Vector3(0.09f * side, 0.0f, 0.0f), 0.0f, &torso);
        Place("PersonShin", Vector3(0.0f, -0.38f, 0.0f), 0.0f, &leg);
    }
}

void BuildRestaurant() {
    for (int x = -6; x < 6; ++x) {
        for (int z = -6; z < 12; ++z) {
            Place(((x + z) & 1) != 0 ? "FloorTile" : "FloorTileDark",
                  Vector3(static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(z) + 0.5f));
        }
    }
    for (int x = -6; x < 6; x += 2) {
        Place("Wall", Vector3(static_cast<float>(x) + 1.0f, 0.0f, 12.0f));
    }
    Place("Counter", Vector3(-3.0f, 0.0f, 6.0f));
    Place("Counter", Vector3(3.0f, 0.0f, 6.0f));
    for (int table = 0; table < 4; ++table) {
        const Vector3 at(-3.0f + 2.0f * static_cast<float>(table), 0.0f, 1.0f);
        Place("Table", at);
        Place("Chair", at + Vector3(0.0f, 0.0f, -0.8f));
        Place("Chair", at + Vector3(0.0f, 0.0f, 0.8f), 180.0f);
    }
    // 300 items in stacks of ten on and around the counters.
    for (int stack = 0; stack < 30; ++stack) {
        for (int level = 0; level < 10; ++level) {
            Place(stack % 2 != 0 ? "Burger" : "Donut",
                  Vector3(-4.5f + static_cast<float>(stack % 10),
                          1.0f + static_cast<float>(level) * 0.12f,
                          5.6f + static_cast<float>(stack / 10) * 0.35f));
        }
    }
    for (int person = 0; person < 20; ++person) {
        PlacePerson(Vector3(-4.5f + static_cast<float>(person % 10), 0.0f,
                            static_cast<float>(person / 10) * 2.5f - 2.5f),
                    static_cast<float>(person) * 37.0f);
    }
    SceneObject& camera = SceneObject::Create("Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    camera.GetTransform().SetPosition(Vector3(0.0f, 14.0f, -8.0f));
    camera.GetTransform().LookAt(Vector3(0.0f, 0.0f, 3.5f));
}

// CPU time of llvmpipe's raster threads so far, summed (Linux: from /proc).
double RasterThreadMilliseconds() {
    double total = 0.0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("llvmpipe", 0) != 0) {
            continue;
        }
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the parenthesised name: state is 3rd, utime 14th, stime 15th.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0.0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index >= 14) {
                ticks += std::stod(field);
            }
        }
        total += ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return total;
}

// Warms up, then times whole frames (the offscreen Present waits until a frame is finished)
// and reports the median with the last frame's statistics.
void MeasureFrames(benchmark::State& state, const std::string& scene, Runtime& runtime,
                   PlatformWindow& window, Renderer& renderer) {
    // Long enough for what stands still to have its shadows baked, and for the restaurant's
    // one-second fade in from black (a full-screen layer) to be over, as a moment into play.
    for (int warmUp = 0; warmUp < 75; ++warmUp) {
        runtime.RunFrame(1.0f / 60.0f);
        window.Present();
    }
    // Wall time of whole frames, and the main thread's own share of it: the game, the
    // renderer's submission and, on llvmpipe, vertex shading and binning. The raster threads
    // fill the rest.
    std::vector<double> milliseconds;
    std::vector<double> mainThread;
    auto threadMilliseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
    };
    const double rasterStart = RasterThreadMilliseconds();
    int bakes = 0;  // still casters' maps drawn while measuring
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadMilliseconds();
        runtime.RunFrame(1.0f / 60.0f);
        window.Present();
        mainThread.push_back(threadMilliseconds() - cpuStart);
        bakes += renderer.LastFrameStats().staticShadowBakes;
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    // STACKSERVE_BENCH_SHOTS=DIR keeps a picture of what each case drew.
    if (const char* folder = std::getenv("STACKSERVE_BENCH_SHOTS")) {
        renderer.SaveScreenshot(std::string(folder) + "/" + scene + "-" +
                                std::to_string(state.range(0)) + "x" +
                                std::to_string(state.range(1)) + ".png");
    }
    const RenderStats& stats = renderer.LastFrameStats();
    const double medianMilliseconds = median(milliseconds);
    measured[scene + "-" + std::to_string(state.range(0)) + "x" + std::to_string(state.range(1))] =
        {medianMilliseconds, stats.drawCalls, stats.triangles};
    state.counters["median_ms"] = medianMilliseconds;
    state.counters["main_thread_ms"] = median(mainThread);
    state.counters["raster_threads_ms"] =
        (RasterThreadMilliseconds() - rasterStart) / static_cast<double>(mainThread.size());
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["shadowed_instances"] = stats.shadowedInstances;
    state.counters["live_casters"] = stats.liveCasters;
    state.counters["bakes"] = bakes;
    state.counters["ground_patches"] = stats.groundShadowPatches;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["particles"] = stats.particles;
}

// Draws the runtime's scene into an offscreen frame of the case's first two arguments (width
// and height), the scene at `renderScale`, and measures its frames.
void OpenAndMeasure(benchmark::State& state, const std::string& scene, Runtime& runtime,
                    float renderScale = 1.0f) {
    std::unique_ptr<PlatformWindow> window = PlatformWindow::OpenOffscreen(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Renderer& renderer = runtime.GetService<Renderer>();
    if (!window || !renderer.UseWindow(*window)) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    renderer.SetRenderScale(renderScale);
    MeasureFrames(state, scene, runtime, *window, renderer);
}

void BM_RenderRestaurant(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    std::string scratch;
    {
        Runtime runtime;
        ContentLibrary content(ContentFolder(scratch));
        BuildRestaurant();
        OpenAndMeasure(state, "Built" + std::to_string(state.range(2)), runtime,
                       static_cast<float>(state.range(2)) / 100.0f);
        state.SetLabel(scratch.empty() ? "shipped models" : "placeholder models");
    }
    if (!scratch.empty()) {
        std::filesystem::remove_all(scratch);
    }
}
// Arguments: width, height (pixels), render scale (percent).
BENCHMARK(BM_RenderRestaurant)
    ->Args({540, 960, 100})
    ->Args({1080, 1920, 100})
    ->Args({1080, 1920, 50})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// The floor under the cost of every scene: one plane over the whole frame, lit, with or
// without the shadow lookup (a chair in view casts). What is left of a frame's budget once
// llvmpipe has filled its pixels.
void BM_FillFloor(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    ContentLibrary content(ShippedContent());
    SceneObject& floor = Place("FloorTile", Vector3(0.0f));
    floor.GetTransform().SetLocalScale(Vector3(80.0f, 1.0f, 80.0f));
    floor.GetComponent<MeshRenderer>()->SetReceiveShadows(state.range(2) != 0);
    Place("Chair", Vector3(0.0f));
    SceneObject& camera = SceneObject::Create("Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>().fieldOfView = 40.0f;
    camera.GetTransform().SetPosition(Vector3(-12.0f, 22.0f, -12.0f));
    camera.GetTransform().LookAt(Vector3(0.0f));
    OpenAndMeasure(state, "Floor" + std::to_string(state.range(2)), runtime);
}
// Arguments: width, height (pixels), 1 to look the shadow map up.
BENCHMARK(BM_FillFloor)
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// Plays a burst again every 0.8 s (the frame the benchmark keeps is 0.48 s into a throw, near
// its top), so every measured frame has one in flight.
class BurstReplay final : public Behaviour {
public:
    ParticleBurst* burst = nullptr;
    void Update() override {
        if (burst != nullptr && Time::Now() >= nextPlay) {
            burst->Play();
            nextPlay += 0.8;
        }
    }

private:
    double nextPlay = 0.0;
};

// The shipped Restaurant01 from its own camera, with 300 items stacked in view and 20 people
// standing about (what a busy restaurant puts on a phone's screen), or as it opens; busy also
// with the purchase burst in the air.
void BM_RenderRestaurant01(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    ContentLibrary content(ShippedContent());
    if (!content.LoadBuildList()) {
        state.SkipWithError("no shipped content");
        return;
    }
    runtime.SetSceneSource(&content);
    runtime.GetService<Ui>();
    Ui::SetScreenSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!runtime.LoadSceneNow(content.BuildIndexOf("Restaurant01"))) {
        state.SkipWithError("Restaurant01 does not load");
        return;
    }
    const bool busy = state.range(2) != 0;
    const bool burst = state.range(2) == 2;
    for (int stack = 0; busy && stack < 30; ++stack) {
        for (int level = 0; level < 10; ++level) {
            Place(stack % 2 != 0 ? "Burger" : "Donut",
                  Vector3(-4.0f + static_cast<float>(stack % 10) * 0.9f,
                          static_cast<float>(level) * 0.35f,
                          -1.0f + static_cast<float>(stack / 10) * 1.2f));
        }
    }
    const char* outfits[] = {"CustomerBodyA", "CustomerBodyB", "CustomerBodyC", "CustomerBodyD"};
    for (int person = 0; busy && person < 20; ++person) {
        Instantiate(content.FindTemplate(outfits[person % 4]),
                    Vector3(-5.0f + static_cast<float>(person % 10) * 1.1f, 0.0f,
                            -6.5f + static_cast<float>(person / 10) * 1.5f),
                    Quat::Euler(0.0f, static_cast<float>(person) * 37.0f, 0.0f));
    }
    if (burst) {
        SceneObject* unlockBurst = runtime.ActiveScene().FindByPath("UnlockBurst");
        if (unlockBurst == nullptr || unlockBurst->GetComponent<ParticleBurst>() == nullptr) {
            state.SkipWithError("Restaurant01 has no UnlockBurst");
            return;
        }
        // Open floor in front of the tables, where the camera sees the whole throw.
        unlockBurst->GetTransform().SetPosition(Vector3(2.0f, 0.0f, -3.0f));
        SceneObject::Create("BurstReplay").AddComponent<BurstReplay>().burst =
            unlockBurst->GetComponent<ParticleBurst>();
    }
    OpenAndMeasure(state,
                   burst  ? "Restaurant01-busy-burst"
                   : busy ? "Restaurant01-busy"
                          : "Restaurant01",
                   runtime);
}
// Arguments: width, height (pixels), and 1 for the 300 items and 20 people, 2 for those and
// the purchase burst playing, 0 for the restaurant as it opens.
BENCHMARK(BM_RenderRestaurant01)
    ->Args({540, 960, 1})
    ->Args({540, 960, 2})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 2})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// A later restaurant at its busiest: every station bought (from the save a finished restaurant
// leaves), with 300 items stacked and 20 people standing where its camera looks.
void BM_RenderBusyRestaurant(benchmark::State& state, const std::string& name) {
    Log::SetConsoleEnabled(false);
    bench_support::ScratchDataFolder data;
    Runtime runtime;
    ContentLibrary content(ShippedContent());
    if (!data.Ready() || !content.LoadBuildList()) {
        state.SkipWithError("no data folder or no shipped content");
        return;
    }
    runtime.SetSceneSource(&content);
    runtime.GetService<Ui>();
    Ui::SetScreenSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto enter = [&] {
        if (!runtime.LoadSceneNow(content.BuildIndexOf(name))) {
            return false;
        }
        runtime.RunFrame(1.0f / 60.0f);  // start passes: the manager shows what is bought
        runtime.RunFrame(1.0f / 60.0f);
        return true;
    };
    const game::RestaurantManager* manager =
        enter() ? game::RestaurantManager::Instance() : nullptr;
    if (manager == nullptr) {
        state.SkipWithError((name + " does not load or has no restaurant manager").c_str());
        return;
    }
    game::RestaurantData record(name, 0);
    record.UnlockCount = static_cast<int32_t>(manager->unlockables.size());
    record.IsUnlocked = true;
    if (!game::SaveSystem::SaveData(record, name) || !enter() || Camera::Main() == nullptr) {
        state.SkipWithError((name + " cannot be entered finished").c_str());
        return;
    }
    // Where the camera's view meets the floor, and the loads around it, nearer the camera.
    const Transform& eye = Camera::Main()->GetTransform();
    const Vector3 forward = eye.Forward();
    const float along = forward.y < -0.05f ? eye.Position().y / -forward.y : 10.0f;
    const Vector3 focus = eye.Position() + forward * along;
    const Vector3 across = glm::normalize(Vector3(forward.z, 0.0f, -forward.x));
    const Vector3 ahead = glm::normalize(Vector3(forward.x, 0.0f, forward.z));
    for (int stack = 0; stack < 30; ++stack) {
        for (int level = 0; level < 10; ++level) {
            const Vector3 at = focus + across * (-4.0f + static_cast<float>(stack % 10) * 0.9f) +
                               ahead * (1.0f - static_cast<float>(stack / 10) * 1.2f);
            Place(stack % 2 != 0 ? "Burger" : "Donut",
                  Vector3(at.x, static_cast<float>(level) * 0.35f, at.z));
        }
    }
    const char* outfits[] = {"CustomerBodyA", "CustomerBodyB", "CustomerBodyC", "CustomerBodyD"};
    for (int person = 0; person < 20; ++person) {
        const Vector3 at = focus + across * (-5.0f + static_cast<float>(person % 10) * 1.1f) -
                           ahead * (4.0f + static_cast<float>(person / 10) * 1.5f);
        Instantiate(content.FindTemplate(outfits[person % 4]), Vector3(at.x, 0.0f, at.z),
                    Quat::Euler(0.0f, static_cast<float>(person) * 37.0f, 0.0f));
    }
    OpenAndMeasure(state, name + "-busy", runtime);
}
BENCHMARK_CAPTURE(BM_RenderBusyRestaurant, Restaurant02, std::string("Restaurant02"))
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderBusyRestaurant, Restaurant03, std::string("Restaurant03"))
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// The median of `scene` at `size` over the plain lit fill at that size; 0 when either is missing.
double OverPlainFill(const std::string& scene, const std::string& size) {
    const auto found = measured.find(scene + "-" + size);
    const auto fill = measured.find("Floor0-" + size);
    if (found == measured.end() || fill == measured.end() || fill->second.medianMilliseconds <= 0) {
        return 0.0;
    }
    return found->second.medianMilliseconds / fill->second.medianMilliseconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench_support::RunBenchmarks(argc, argv)) {
        return 1;
    }
    // The goals are ratios against what this rasteriser cannot go below: filling the screen
    // once with the plain lit floor.
    for (const char* size : {"540x960", "1080x1920"}) {
        const double shadowed = OverPlainFill("Floor1", size);
        const double busy = OverPlainFill("Restaurant01-busy", size);
        if (shadowed > 0.0 || busy > 0.0) {
            std::printf(
                "%s: shadowed fill %.2fx the plain lit fill (goal 1.5x); Restaurant01 busy "
                "%.2fx (goal %s); Restaurant02 busy %.2fx, Restaurant03 busy %.2fx\n",
                size, shadowed, busy, std::string(size) == "540x960" ? "3x" : "2x",
                OverPlainFill("Restaurant02-busy", size), OverPlainFill("Restaurant03-busy", size));
        }
    }
    for (const char* restaurant : {"Restaurant01", "Restaurant02", "Restaurant03"}) {
        const auto busy = measured.find(std::string(restaurant) + "-busy-1080x1920");
        if (busy != measured.end()) {
            std::printf("%s busy: %d draw calls (goal 100), %lld triangles (goal 60000)\n",
                        restaurant, busy->second.drawCalls,
                        static_cast<long long>(busy->second.triangles));
        }
    }
    const double shadowed = OverPlainFill("Floor1", "1080x1920");
    const double busy = OverPlainFill("Restaurant01-busy", "1080x1920");
    if (shadowed > 0.0 && busy > 0.0) {
        std::printf(
            "1080x1920 over the plain lit fill: shadowed fill %.2fx (goal 1.5x), busy "
            "Restaurant01 %.2fx (goal 2x)\n",
            shadowed, busy);
    }
    return 0;
}
