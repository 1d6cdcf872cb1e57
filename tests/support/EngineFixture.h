// Test fixture: a fresh runtime, a fresh data folder and a scratch content folder per test,
// with frames stepped at a fixed time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Runtime.h"

namespace testing_support {

// A temporary folder removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }

private:
    std::string path;
};

void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);

// Runs the game binary with `arguments`. Returns its exit code (-1 when it did not exit
// normally) and appends what it wrote to standard output, and standard error too when
// `withErrors`, to `output`.
int RunGameBinary(const std::string& arguments, std::string& output, bool withErrors = false);
// Runs `command` through the shell, appending its standard output to `output`; its exit code,
// -1 when it did not exit.
int RunShell(const std::string& command, std::string& output);

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the scratch content folder, e.g. "scenes/Test.json".
    void WriteContent(const std::string& relativePath, const std::string& text);
    // A build list naming `scenes`, then a fresh library over the scratch folder.
    engine::ContentLibrary& UseContent(const std::vector<std::string>& scenes);
    void StepFrames(int count, float seconds = 1.0f / 60.0f);
    // Loads `sceneName` from the shipped content folder, as the game does (in `shipped`).
    void LoadShippedScene(const std::string& sceneName);
    // The active scene's object at `path`; a test failure when there is none.
    engine::SceneObject& Object(const std::string& path);
    // Steps frames until `done` holds, at most `limit` of them; false if it never did.
    template <class Condition>
    bool StepUntil(Condition done, int limit = 3000) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) {
                return true;
            }
            StepFrames(1);
        }
        return done();
    }

    TempDir dataDir;
    TempDir contentDir;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::ContentLibrary> content;
    std::unique_ptr<engine::ContentLibrary> shipped;  // set by LoadShippedScene
};

}  // namespace testing_support
