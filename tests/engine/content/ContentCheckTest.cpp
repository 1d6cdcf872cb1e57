// The content checker: every file of the content folder read, used or not, each error
// reported and counted once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Writes small content folders, runs the checker over them and compares the errors it returns by
// text and by number. A test names its build list first, then writes the files, then checks.
// Errors are mostly matched by the full path of the file they start from, so a fault in a shared
// file can be told from the complaints of the scenes that use it. The good model and graph here
// serve as the valid side of the comparison.
constexpr const char* GoodModel = R"({"parts": [{"shape": "box", "size": [1, 1, 1],
                                                 "color": "#ffffff"}]})";
// The initial state is one of the listed states and its clip length is above 0; the tests below
// use 0 and -1 as lengths that are refused.
constexpr const char* GoodGraph = R"({"initialState": "Idle",
    "states": {"Idle": {"clip": {"length": 1.0}}}})";

class ContentCheckTest : public testing_support::EngineFixture {
protected:
    // Counts lines, not hits: a line that holds the fragment twice counts once.
    static int Occurrences(const std::vector<std::string>& lines, const std::string& fragment) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(fragment) != std::string::npos;
        }));
    }
    std::string File(const std::string& relativePath) const {
        return contentDir.Path() + "/" + relativePath;
    }
};

TEST_F(ContentCheckTest, FilesNothingUsesAreCheckedToo) {
    UseContent({"Main"});
    WriteContent("scenes/Main.json", R"({"objects": []})");
    WriteContent("models/Used.json", GoodModel);
    // The text breaks off inside the array, so parsing itself fails. The animation below parses
    // but has a clip length of 0, which reaches the later check of values.
    WriteContent("models/Unused.json", R"({"parts": [)");
    WriteContent("models/README.md", "not a model");
    WriteContent("animations/Spare.json", R"({"initialState": "Idle",
        "states": {"Idle": {"clip": {"length": 0}}}})");
    WriteContent("scenes/Draft.json",
                 R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");

    const std::vector<std::string> errors = content->CheckAll();

    EXPECT_EQ(Occurrences(errors, File("models/Unused.json") + ": not valid JSON"), 1)
        << testing::PrintToString(errors);
    EXPECT_EQ(Occurrences(errors, File("animations/Spare.json") + ": "), 1)
        << testing::PrintToString(errors);
    EXPECT_EQ(Occurrences(errors, File("scenes/Draft.json") + ": A: Nope: unknown component"), 1)
        << "a scene file outside the build list: " << testing::PrintToString(errors);
    EXPECT_EQ(Occurrences(errors, "README"), 0);
    // The total shows that the good model, the main scene and the README added nothing to the
    // three expected errors.
    EXPECT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
}

TEST_F(ContentCheckTest, AnErrorIsLoggedAndCountedOnceHoweverManyUseTheBrokenFile) {
    UseContent({"First", "Second"});
    WriteContent("animations/Walker.json", R"({"initialState": "Idle",
        "states": {"Idle": {"clip": {"length": -1}}}})");
    WriteContent("models/Cube.json", R"({"parts": [{"shape": "cube"}]})");
    WriteContent("templates/Crate.json", R"({"components": [{"type": "Nope"}]})");
    // Both scenes get the same text, so each broken file is used twice and a checker reporting
    // once per use would count 2.
    const std::string scene = R"({"objects": [
        {"name": "Walker", "components": [{"type": "Animator", "controller": "Walker"},
                                          {"type": "MeshRenderer", "model": "Cube"}]},
        {"template": "Crate"}]})";
    WriteContent("scenes/First.json", scene);
    WriteContent("scenes/Second.json", scene);

    // Must exist before the check runs, or the errors it logs would be missed.
    LogCapture log;
    const std::vector<std::string> errors = content->CheckAll();

    for (const std::string file :
         {"animations/Walker.json", "models/Cube.json", "templates/Crate.json"}) {
        EXPECT_EQ(Occurrences(errors, File(file) + ": "), 1)
            << file << ": " << testing::PrintToString(errors);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, File(file) + ": "), 1) << file;
    }
    // The empty fragment matches any error line, so this compares the full number logged with the
    // number returned.
    EXPECT_EQ(static_cast<int>(errors.size()), log.CountContaining(LogLevel::Error, ""))
        << "every error logged is counted, and only once";
    // The broken graph's own error comes once, but each scene also reports its reference to it,
    // since those are two different places.
    EXPECT_EQ(Occurrences(errors, "First.json: Walker: Animator.controller"), 1);
    EXPECT_EQ(Occurrences(errors, "Second.json: Walker: Animator.controller"), 1);

    // Whole lists are compared, so the messages and their order must both repeat.
    EXPECT_EQ(content->CheckAll(), errors) << "a second check reports the same, cached or not";
}

TEST_F(ContentCheckTest, GoodContentHasNoErrors) {
    UseContent({"Main"});
    WriteContent("models/Cube.json", GoodModel);
    WriteContent("animations/Walker.json", GoodGraph);
    WriteContent("templates/Crate.json", R"({"components": [{"type": "MeshRenderer",
                                                             "model": "Cube"}]})");
    WriteContent("scenes/Main.json", R"({"objects": [{"template": "Crate"},
        {"name": "Walker", "components": [{"type": "Animator", "controller": "Walker"}]}]})");
    // The scene reaches the model through a template and the graph through an Animator, so this
    // also covers references that resolve.
    EXPECT_EQ(content->CheckAll(), std::vector<std::string>{});
}

}  // namespace
