// Fuzzes template loading: any bytes as a template file, placed in a scene, must give a built
// scene or clear errors, never a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"

namespace {

struct World {
    std::string folder;
    std::unique_ptr<engine::Runtime> runtime;

    World() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stackserve-fuzz-template-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        std::filesystem::create_directories(folder + "/content/scenes");
        std::filesystem::create_directories(folder + "/content/templates");
        std::filesystem::create_directories(folder + "/data");
        std::ofstream(folder + "/content/build.json")
            << R"({"scenes": ["Empty", "Fuzz"], "layers": ["Entrance"], "tags": ["Player"]})";
        std::ofstream(folder + "/content/scenes/Empty.json") << R"({"objects": []})";
        // Two copies, one with overrides, so instancing and overriding both meet the input.
        std::ofstream(folder + "/content/scenes/Fuzz.json")
            << R"({"objects": [{"template": "Fuzz", "name": "A"},
                               {"template": "Fuzz", "name": "B", "position": [1, 0, 2],
                                "overrides": {".": {"Transform": {}}}},
                               {"template": "Holder", "name": "C"}]})";
        std::ofstream(folder + "/content/templates/Holder.json")
            << R"({"children": [{"template": "Fuzz", "name": "Inner"}]})";
        engine::Log::SetConsoleEnabled(false);
        engine::DataFolder::Initialize(folder + "/data");
        runtime = std::make_unique<engine::Runtime>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::ofstream(world.folder + "/content/templates/Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Templates are cached by the library, so each input gets a fresh one.
    engine::ContentLibrary content(world.folder + "/content");
    content.LoadBuildList();
    world.runtime->SetSceneSource(&content);
    if (world.runtime->LoadSceneNow(1)) {
        world.runtime->RunFrame(1.0f / 60.0f);
    }
    world.runtime->LoadSceneNow(0);
    content.CheckAll();
    world.runtime->SetSceneSource(nullptr);
    return 0;
}
