// Fuzzes animation graph parsing: any bytes as a graph file must give a graph or errors that
// name the file, never a crash, a leak or a hang; a graph that parses has what the animator
// relies on (an initial state among its states, clips of positive length, sorted events).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationGraph.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    const auto graph = engine::AnimationGraph::Parse("Fuzz", "animations/Fuzz.json", text, errors);
    if (!graph) {
        if (errors.empty()) {
            __builtin_trap();  // a refusal must always say why
        }
        for (const std::string& error : errors) {
            if (error.find("animations/Fuzz.json") == std::string::npos) {
                __builtin_trap();  // every error names the file
            }
        }
        return 0;
    }
    const int stateCount = static_cast<int>(graph->States().size());
    if (graph->InitialState() < 0 || graph->InitialState() >= stateCount) {
        __builtin_trap();
    }
    for (const engine::AnimationState& state : graph->States()) {
        const auto& events = state.clip.events;
        if (!(state.clip.length > 0.0f) ||
            !std::is_sorted(events.begin(), events.end(),
                            [](const auto& a, const auto& b) { return a.time < b.time; })) {
            __builtin_trap();
        }
    }
    return 0;
}
