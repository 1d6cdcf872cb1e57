// Fuzzes the scene loader and the content checker: any bytes as a scene file must give a
// started scene or clear errors, never a crash, a leak or a hang.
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
    std::unique_ptr<engine::ContentLibrary> content;

    World() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stackserve-fuzz-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder + "/content/scenes");
        std::filesystem::create_directories(folder + "/content/templates");
        std::filesystem::create_directories(folder + "/data");
        std::ofstream(folder + "/content/build.json")
            << R"({"scenes": ["Empty", "Fuzz"], "layers": ["Entrance"], "tags": ["Player"]})";
        std::ofstream(folder + "/content/scenes/Empty.json") << R"({"objects": []})";
        std::ofstream(folder + "/content/templates/Box.json")
            << R"({"children": [{"name": "Lid"}]})";
        engine::Log::SetConsoleEnabled(false);
        engine::DataFolder::Initialize(folder + "/data");
        runtime = std::make_unique<engine::Runtime>();
        content = std::make_unique<engine::ContentLibrary>(folder + "/content");
        content->LoadBuildList();
        runtime->SetSceneSource(content.get());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::ofstream(world.folder + "/content/scenes/Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (world.runtime->LoadSceneNow(1)) {
        world.runtime->RunFrame(1.0f / 60.0f);
        world.runtime->LoadSceneNow(0);
    }
    // The content checker reads the same file its own way (every folder, errors once).
    world.content->CheckAll();
    return 0;
}
