// Behaviours' own content rules: run once the tree is built, named like every content error,
// and a scene that breaks one is not started.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A waiting line: at least two points, and a target unless loading already failed on it.
class WaitingLine : public Behaviour {
public:
    // The rule counts entries, not distinct objects, so naming the same object twice is enough.
    std::vector<ObjectRef> points;
    ObjectRef target;
    int awakes = 0;

    // Validate reports under these same strings, and HasError looks them up, so a renamed field
    // has to change in both methods.
    void DeclareFields(FieldVisitor& fields) override {
        fields.Field("points", points);
        fields.Field("target", target);
    }
    // Both rules are checked on every call, so one component can report two errors. The object
    // path and file name in the final message come from the context, as only the field and the
    // text are passed here.
    void Validate(ValidationContext& context) const override {
        if (points.size() < 2) {
            context.Error("points",
                          "a line needs at least 2 points, got " + std::to_string(points.size()));
        }
        // A path that failed to resolve also leaves the target unset. Without the HasError check,
        // "Nowhere" would be reported twice: once as a missing object and once as a missing
        // target.
        if (!target && !context.HasError("target")) {
            context.Error("target", "a line needs a target");
        }
    }
    void Awake() override { ++awakes; }
};
STACKSERVE_REGISTER_COMPONENT(WaitingLine);

class ValidationTest : public testing_support::EngineFixture {
protected:
    // Rebuilds the path as error lines print it, so the tests can compare complete lines.
    std::string File(const std::string& relativePath) const {
        return contentDir.Path() + "/" + relativePath;
    }
};

TEST_F(ValidationTest, ABrokenRuleNamesFileObjectPathAndFieldAndTheSceneIsNotStarted) {
    UseContent({"Main"});
    // Only one rule is broken: there is one point where two are needed, but the target resolves.
    WriteContent("scenes/Main.json", R"({"objects": [{"name": "Hall", "children": [
        {"name": "Line", "components": [{"type": "WaitingLine", "points": ["Hall"],
                                         "target": "Hall"}]}]}]})");
    LogCapture log;
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    // Comparing the whole list also proves that nothing else was reported.
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{File("scenes/Main.json") +
                                       ": Hall/Line: WaitingLine.points: a line needs at least "
                                       "2 points, got 1"});
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "was not started"), 1);
    EXPECT_TRUE(FindObjectsOfType<WaitingLine>(true).empty());
}

// The same template passes in one scene and fails in the other, where an override cuts its points
// from two to one.
TEST_F(ValidationTest, RulesSeeTheValuesAfterOverridesAndNameTheFileThatSetThem) {
    UseContent({"Good", "Short"});
    WriteContent("templates/Line.json", R"({"components": [{"type": "WaitingLine",
        "points": ["A", "B"], "target": "A"}], "children": [{"name": "A"}, {"name": "B"}]})");
    WriteContent("scenes/Good.json", R"({"objects": [{"template": "Line", "name": "Front"}]})");
    WriteContent("scenes/Short.json", R"({"objects": [{"template": "Line", "name": "Front",
        "overrides": {".": {"WaitingLine": {"points": ["Front/A"]}}}}]})");

    ASSERT_TRUE(runtime->LoadSceneNow(0));
    // Validation must not disturb creation: Awake still runs exactly once.
    EXPECT_EQ(FindObjectsOfType<WaitingLine>(true).front()->awakes, 1);
    EXPECT_FALSE(runtime->LoadSceneNow(1));
    // The error names the scene file, not templates/Line.json, because the override there set the
    // short list.
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{File("scenes/Short.json") +
                                       ": Front: WaitingLine.points: a line needs at least 2 "
                                       "points, got 1"});
}

// Both scenes use the broken template, so checking it again for each use would repeat its error.
TEST_F(ValidationTest, ATemplateThatBreaksARuleIsUnusableAndCheckedOnce) {
    UseContent({"First", "Second"});
    // Having no points breaks one rule, and "." points the target at the template's own root,
    // which satisfies the other.
    WriteContent("templates/Line.json", R"({"components": [{"type": "WaitingLine",
        "target": "."}]})");
    const std::string scene = R"({"objects": [{"template": "Line"}]})";
    WriteContent("scenes/First.json", scene);
    WriteContent("scenes/Second.json", scene);

    const std::vector<std::string> errors = content->CheckAll();
    // Stops before ", got 0", since lines are matched by prefix.
    const std::string rule =
        File("templates/Line.json") + ": Line: WaitingLine.points: a line needs at least 2 points";
    // Only lines with this prefix are counted, so errors the scenes report about the unusable
    // template do not matter.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::string& line) { return line.starts_with(rule); }),
              1)
        << testing::PrintToString(errors);
    EXPECT_FALSE(content->FindTemplate("Line"));
}

TEST_F(ValidationTest, AFieldLoadingAlreadyRejectedIsNotReportedAgainByARule) {
    UseContent({"Main"});
    // Two entries satisfy the points rule, which leaves the unresolved target as the only possible
    // complaint.
    WriteContent("scenes/Main.json", R"({"objects": [{"name": "Line", "components": [
        {"type": "WaitingLine", "points": ["Line", "Line"], "target": "Nowhere"}]}]})");
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{File("scenes/Main.json") +
                                       ": Line: WaitingLine.target: no object at path 'Nowhere'"});
}

}  // namespace
