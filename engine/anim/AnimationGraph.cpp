// Animation graph look-ups: by name through the runtime's cache, and checking a whole folder.
#include "engine/anim/AnimationGraph.h"

#include <algorithm>
#include <filesystem>

#include "engine/anim/AnimationSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

// For the content checker: every graph file, whether an animator names it or not.
void CheckGraphFile(const std::string& name, const std::string& path,
                    std::vector<std::string>& errors) {
    // The returned graph is destroyed at once; the call matters for the messages it appends to
    // `errors`.
    AnimationGraph::LoadFile(name, path, errors);
}

// Initialising this constant runs the registration during static initialisation; nothing here
// reads the value.
[[maybe_unused]] const bool GraphsChecked =
    ContentLibrary::RegisterAssetFolder("animations", &CheckGraphFile);

}  // namespace

const AnimationGraph* AnimationGraph::FindAsset(const std::string& name) {
    if (!Runtime::Exists()) {
        Log::Error("Animation graph '" + name +
                   "' cannot be loaded: no runtime exists. Create the runtime first.");
        return nullptr;
    }
    return Runtime::Current().GetService<AnimationSystem>().FindGraph(name);
}

std::vector<std::string> AnimationGraph::CheckAll(const std::string& contentDirectory) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    std::error_code status;
    const fs::path folder = fs::path(contentDirectory) / "animations";
    std::vector<fs::path> files;
    // The error_code overloads stop the loop on failure, where a plain ++ would throw.
    for (fs::directory_iterator entry(folder, status), end; !status && entry != end;
         entry.increment(status)) {
        if (entry->path().extension() == ".json") {
            files.push_back(entry->path());
        }
    }
    // A missing folder counts as having no graphs and gives an empty list; other failures are
    // reported.
    if (status && status != std::errc::no_such_file_or_directory) {
        errors.push_back(folder.string() + ": cannot be listed: " + status.message());
    }
    // Directory order is unspecified, so sorting keeps the error order the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // The file name without its extension becomes the graph name: "animations/Cat.json" loads
        // as "Cat".
        LoadFile(file.stem().string(), file.string(), errors);
    }
    return errors;
}

// Linear search by exact name. The loader stores the result in TransitionCondition::parameter, so
// the vector must not be reordered afterwards.
int AnimationGraph::FindParameter(std::string_view parameterName) const {
    for (size_t index = 0; index < parameters.size(); ++index) {
        if (parameters[index].name == parameterName) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// The loader stores these indices in transitions and as the initial state, so the order of
// `states` must stay fixed too.
int AnimationGraph::FindState(std::string_view stateName) const {
    for (size_t index = 0; index < states.size(); ++index) {
        if (states[index].name == stateName) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace engine
