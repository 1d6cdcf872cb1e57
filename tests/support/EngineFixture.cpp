/*
 * Gives each test its own engine runtime over temporary folders, with helpers for text files and
 * shell commands. SetUp comes first, because scene loading, object lookup and frame stepping all
 * go through the runtime it creates. Scenes come from files written to the scratch folder or from
 * the shipped content; the fixture owns both libraries and lends the runtime a plain pointer.
 */
#include "tests/support/EngineFixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SettingsStore.h"

namespace testing_support {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "stackserve-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a writable
    // buffer.
    path = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
    // With an error code, a failed removal is reported here instead of thrown out of the
    // destructor, which would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WriteTextFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

int RunShell(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, read);
    }
    // pclose waits for the shell and returns a wait status, not an exit code: after "exit 3"
    // WEXITSTATUS extracts 3, while a shell killed by a signal gives -1.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunGameBinary(const std::string& arguments, std::string& output, bool withErrors) {
    return RunShell(
        std::string(STACKSERVE_BINARY) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null"),
        output);
}

void EngineFixture::LoadShippedScene(const std::string& sceneName) {
    shipped = std::make_unique<engine::ContentLibrary>(STACKSERVE_CONTENT_DIR);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(shipped->LoadBuildList());
    runtime->SetSceneSource(shipped.get());
    ASSERT_TRUE(runtime->LoadSceneNow(shipped->BuildIndexOf(sceneName))) << sceneName;
}

engine::SceneObject& EngineFixture::Object(const std::string& path) {
    engine::SceneObject* found = runtime->ActiveScene().FindByPath(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
}

void EngineFixture::SetUp() {
    ASSERT_TRUE(engine::DataFolder::Initialize(dataDir.Path()));
    engine::SettingsStore::ResetShared();
    // The same seed before every test keeps the shared generator's sequence from depending on
    // earlier tests.
    engine::Random::Shared().Seed(1);
    runtime = std::make_unique<engine::Runtime>();
}

void EngineFixture::TearDown() {
    // The runtime goes before the library it holds a pointer to.
    runtime.reset();
    content.reset();
    engine::SettingsStore::ResetShared();
}

void EngineFixture::WriteContent(const std::string& relativePath, const std::string& text) {
    WriteTextFile(contentDir.Path() + "/" + relativePath, text);
}

engine::ContentLibrary& EngineFixture::UseContent(const std::vector<std::string>& scenes) {
    std::string list;
    for (const std::string& scene : scenes) {
        // Scenes A and B become "A", "B": the comma precedes every name but the first.
        list += (list.empty() ? "\"" : ", \"") + scene + "\"";
    }
    WriteContent("build.json", "{\"scenes\": [" + list +
                                   "], \"layers\": [\"Default\", \"Entrance\"], "
                                   "\"tags\": [\"Player\"]}");
    content = std::make_unique<engine::ContentLibrary>(contentDir.Path());
    EXPECT_TRUE(content->LoadBuildList());
    runtime->SetSceneSource(content.get());
    return *content;
}

void EngineFixture::StepFrames(int count, float seconds) {
    for (int frame = 0; frame < count; ++frame) {
        runtime->RunFrame(seconds);
    }
}

}  // namespace testing_support
