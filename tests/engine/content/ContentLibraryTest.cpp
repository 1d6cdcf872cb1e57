// Scenes and templates from content: fields, references, instances, and error reports.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Content gives a flavour by name, and DeclareFields passes the names as a plain list, so that
// list has to keep the order of these enumerators: "Salty" comes third in both and loads as
// Flavour::Salty.
enum class Flavour { Plain, Sweet, Salty };

// An abstract kind of behaviour: content never names it as a type, only through references.
class Shape : public Behaviour {
public:
    // Being pure virtual, this keeps Shape from being created. No component here derives from
    // Shape, so a "shape" path that finds an object still fails with "has no Shape component".
    virtual float Area() const = 0;
};

// A plain record holding a reference, for lists of records.
struct Stop {
    // Stays unset when a record leaves the key out, as the `{}` entries in the override test do.
    ObjectRef at;
    void DeclareFields(FieldVisitor& fields) { fields.Field("at", at); }
};

// Exercises every kind of designer field.
class Probe : public Behaviour {
public:
    // The initial values matter: a field that content leaves out keeps them. The 32-bit width
    // matters too, as 3000000000 is above 2147483647 and must be refused as not fitting.
    int32_t count = 7;
    int64_t big = 0;
    float speed = 1.5f;
    bool flag = false;
    std::string label = "default";
    Vector3 offset{0.0f};
    Flavour flavour = Flavour::Plain;
    ObjectRef target;
    // Content writes an object path here, but the reference resolves to the Probe on that object.
    // An object without one is an error, not a null peer.
    Ref<Probe> peer;
    std::vector<ObjectRef> points;
    TemplateRef spawn;
    Ref<Shape> shape;
    std::vector<Stop> stops;

    // What Awake saw, to check that creation hooks run after fields and references are set.
    std::string seenInAwake;
    // Recorded separately because the position can change later; this shows whether the object was
    // already placed when Awake ran.
    Vector3 positionInAwake{0.0f};
    int starts = 0;

    // The strings are the keys content may use, and any other key in the component is an error, as
    // "cuont" shows. The seenInAwake, positionInAwake and starts members are left out on purpose,
    // so only the hooks write them.
    void DeclareFields(FieldVisitor& fields) override {
        fields.Field("count", count);
        fields.Field("big", big);
        fields.Field("speed", speed);
        fields.Field("flag", flag);
        fields.Field("label", label);
        fields.Field("offset", offset);
        fields.Field("flavour", flavour, {"Plain", "Sweet", "Salty"});
        fields.Field("target", target);
        fields.Field("peer", peer);
        fields.Field("points", points);
        fields.Field("spawn", spawn);
        fields.Field("shape", shape);
        fields.Field("stops", stops);
    }
    // Joins the label and the target's name into one string, such as "hub/Inner", with "-" for an
    // unset target. A hook that ran too early would therefore record "default/-" even where
    // content sets both.
    void Awake() override {
        seenInAwake = label + "/" + (target ? target->Name() : "-");
        positionInAwake = GetTransform().Position();
    }
    void Start() override { ++starts; }
};
// Makes the name "Probe" usable as a component type in content. A type name without a registration
// is reported as an unknown component.
STACKSERVE_REGISTER_COMPONENT(Probe);

class ContentLibraryTest : public testing_support::EngineFixture {};

// Loads one scene that uses nearly every field kind plus a template copy with an override, then
// compares the live objects with the JSON.
TEST_F(ContentLibraryTest, SceneSetsFieldsAndResolvesReferencesBeforeCreationHooks) {
    // The position in this list is the scene index, so "Main" is the scene LoadSceneNow(0) loads.
    UseContent({"Main"});
    WriteContent("templates/Crate.json", R"({
        "components": [{"type": "Probe", "label": "crate", "target": "Lid"}],
        "children": [{"name": "Lid", "position": [0, 1, 0]}]
    })");
    // Hub refers to Spot and Box, which come later in the list, so references can only be resolved
    // once the whole tree exists. Inner also sits under an inactive parent and must still be
    // found.
    WriteContent("scenes/Main.json", R"({"objects": [
        {"name": "Hub", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": "Entrance",
         "tag": "Player",
         "components": [{"type": "Probe", "count": 3, "big": 5000000000, "speed": 2,
                         "flag": true, "label": "hub", "offset": [1, 0, -1],
                         "flavour": "Salty", "target": "Spot/Inner", "peer": "Box",
                         "points": ["Spot", "Spot/Inner"], "spawn": "Crate"}]},
        {"name": "Spot", "active": false, "children": [{"name": "Inner"}]},
        {"template": "Crate", "name": "Box", "position": [5, 0, 0],
         "overrides": {".": {"Probe": {"count": 42}}}}
    ]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));

    Scene& scene = runtime->ActiveScene();
    SceneObject* hub = scene.FindByPath("Hub");
    ASSERT_NE(hub, nullptr);
    Probe* probe = hub->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 3);
    // Needs the 64-bit path from JSON to field, since 5000000000 does not fit in 32 bits.
    EXPECT_EQ(probe->big, 5000000000);
    // JSON holds the integer 2, which a float field accepts; the reverse, 1.5 for an integer
    // field, is an error.
    EXPECT_EQ(probe->speed, 2.0f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->offset, Vector3(1, 0, -1));
    EXPECT_EQ(probe->flavour, Flavour::Salty);
    EXPECT_EQ(probe->target.Get(), scene.FindByPath("Spot/Inner"));
    EXPECT_EQ(probe->points.size(), 2u);
    EXPECT_EQ(probe->spawn.Name(), "Crate");
    EXPECT_EQ(probe->seenInAwake, "hub/Inner");
    EXPECT_EQ(hub->Layer(), 1);
    EXPECT_TRUE(hub->CompareTag("Player"));
    // A yaw of 90 degrees turns forward from +z to +x. The tolerance absorbs the rounding of the
    // quaternion.
    EXPECT_NEAR(hub->GetTransform().Forward().x, 1.0f, 1e-5f);

    Probe* box = probe->peer.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Owner().Name(), "Box");
    EXPECT_EQ(box->count, 42) << "the override";
    EXPECT_EQ(box->label, "crate") << "the template's value";
    EXPECT_EQ(box->seenInAwake, "crate/Lid") << "template paths are relative to its copy";
    // Lid is at (0, 1, 0) within the crate and the copy stands at (5, 0, 0), so Position() gives
    // the sum, (5, 1, 0).
    EXPECT_EQ(box->target->GetTransform().Position(), Vector3(5, 1, 0));
    EXPECT_FALSE(scene.FindByPath("Spot")->ActiveInHierarchy());
}

// Template paths are read from the copy's root ("Lid", "."), while override paths are read from
// the scene ("Box"). Both write the same fields, so a template reference resolved after the
// override would win wrongly.
TEST_F(ContentLibraryTest, OverriddenReferencesReplaceTheTemplatesInsteadOfAddingToThem) {
    UseContent({"Main"});
    WriteContent("templates/Crate.json", R"({
        "components": [{"type": "Probe", "target": "Lid", "points": ["Lid", "."],
                        "stops": [{"at": "Lid"}, {"at": "."}]}],
        "children": [{"name": "Lid"}]
    })");
    // Nine stops against the template's two force the vector to grow, which moves its elements. A
    // pending reference that pointed into the old storage would then write to freed memory.
    WriteContent("scenes/Main.json", R"({"objects": [
        {"template": "Crate", "name": "Box", "overrides": {".": {"Probe": {
            "target": null, "points": ["Box"],
            "stops": [{"at": "Box"}, {}, {}, {}, {}, {}, {}, {}, {}]}}}}
    ]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    SceneObject* box = runtime->ActiveScene().FindByPath("Box");
    const Probe& probe = *box->GetComponent<Probe>();
    EXPECT_FALSE(probe.target) << "an override can unset a reference";
    ASSERT_EQ(probe.points.size(), 1u);
    EXPECT_EQ(probe.points[0].Get(), box);
    // Nine is the override's own length; appending to the template's list would give eleven.
    ASSERT_EQ(probe.stops.size(), 9u);
    EXPECT_EQ(probe.stops[0].at.Get(), box);
    // The template had "." in this slot, so an unset reference shows that its records were dropped
    // and not merged by index.
    EXPECT_FALSE(probe.stops[1].at);
}

// Creation through Instantiate has two stages: Awake has run by the time the call returns, and
// Start waits for the next frame.
TEST_F(ContentLibraryTest, InstantiateRunsCreationHooksInsideTheCallAndStartLater) {
    ContentLibrary& library = UseContent({"Main"});
    WriteContent("templates/Crate.json", R"({"components": [{"type": "Probe"}]})");
    TemplateRef crate = library.FindTemplate("Crate");
    ASSERT_TRUE(crate);

    SceneObject* copy = Instantiate(crate, Vector3(4, 0, 2), Quat::Identity());
    ASSERT_NE(copy, nullptr);
    Probe* probe = copy->GetComponent<Probe>();
    // The template sets no fields, so Awake sees the initial label and no target.
    EXPECT_EQ(probe->seenInAwake, "default/-");
    EXPECT_EQ(probe->positionInAwake, Vector3(4, 0, 2)) << "placed before Awake";
    // Checked before any frame is stepped; a Start run inside Instantiate would already show as 1.
    EXPECT_EQ(probe->starts, 0);
    EXPECT_EQ(copy->Name(), "Crate") << "a copy carries the template's name";
    StepFrames(1);
    EXPECT_EQ(probe->starts, 1);

    SceneObject* second = Instantiate(crate);
    EXPECT_NE(second->GetComponent<Probe>(), probe) << "each copy is fresh";
}

// Each case is one faulty object, loaded as the sole object of its own scene. The first error must
// start with the file name and contain the expected fragment.
TEST_F(ContentLibraryTest, EveryContentErrorNamesFileObjectPathAndField) {
    struct Case {
        const char* object;
        const char* expected;  // fragment of the one error line after the file name
    };
    // The fragments also fix how places are written: a nested object by its path ("A/B"), a list
    // element by its zero-based index ("points[1]"). The integer cases separate wrong type,
    // fraction and overflow, each with its own message.
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "Nope"}]})", "A: Nope: unknown component"},
        {R"({"name": "A", "components": [{"type": "Probe", "cuont": 1}]})",
         "A: Probe.cuont: Probe has no field 'cuont'"},
        {R"({"name": "A", "components": [{"type": "Probe", "count": "3"}]})",
         "A: Probe.count: expected an integer, got a string"},
        {R"({"name": "A", "components": [{"type": "Probe", "count": 1.5}]})",
         "A: Probe.count: expected an integer, got a number"},
        {R"({"name": "A", "components": [{"type": "Probe", "count": 3000000000}]})",
         "A: Probe.count: the value does not fit"},
        {R"({"name": "A", "components": [{"type": "Probe", "offset": [1, 2]}]})",
         "A: Probe.offset: expected a list of 3 numbers"},
        {R"({"name": "A", "components": [{"type": "Probe", "flavour": "Sour"}]})",
         "A: Probe.flavour: expected one of Plain, Sweet, Salty"},
        {R"({"name": "A", "children": [{"name": "B", "components":
              [{"type": "Probe", "target": "Nowhere"}]}]})",
         "A/B: Probe.target: no object at path 'Nowhere'"},
        {R"({"name": "A", "components": [{"type": "Probe", "peer": "A/C"}],
             "children": [{"name": "C"}]})",
         "A: Probe.peer: 'A/C' has no Probe component"},
        {R"({"name": "A", "components": [{"type": "Probe", "shape": "A"}]})",
         "A: Probe.shape: 'A' has no Shape component"},
        {R"({"name": "A", "components": [{"type": "Probe", "points": ["A", "Gone"]}]})",
         "A: Probe.points[1]: no object at path 'Gone'"},
        {R"({"name": "A", "components": [{"type": "Probe", "spawn": "Missing"}]})",
         "A: Probe.spawn: no usable template named 'Missing'"},
        {R"({"name": "A", "layer": "Roof"})", "A: layer: \"Roof\" is not a layer"},
        {R"({"name": "A", "tag": "Boss"})", "A: tag: 'Boss' is not a tag"},
        {R"({"name": "A", "colour": "red"})", "unknown key 'colour'"},
        {R"({"components": []})", "name: every object needs a non-empty name"},
    };
    for (const Case& c : cases) {
        UseContent({"Broken"});
        WriteContent("scenes/Broken.json", std::string(R"({"objects": [)") + c.object + "]}");
        // Declared inside the loop, so the count of exactly one "was not started" line covers this
        // case alone.
        LogCapture log;
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.object;
        const std::string file = contentDir.Path() + "/scenes/Broken.json: ";
        // An assertion, because front() on an empty vector is undefined. It ends the whole test,
        // so later cases are not tried.
        ASSERT_FALSE(content->LastErrors().empty()) << c.object;
        const std::string& error = content->LastErrors().front();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(error.rfind(file, 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "was not started"), 1);
    }
}

// A scene that fails halfway must leave no trace, and the scene that was active must stay active
// with its objects.
TEST_F(ContentLibraryTest, SceneWithErrorsIsNotStartedAndTheCurrentOneStays) {
    UseContent({"Good", "Bad"});
    WriteContent("scenes/Good.json", R"({"objects": [{"name": "Keep",
        "components": [{"type": "Probe"}]}]})");
    // The first Probe is valid and only the second is wrong, so there is something already built
    // that has to be discarded.
    WriteContent("scenes/Bad.json", R"({"objects": [{"name": "Fresh",
        "components": [{"type": "Probe"}, {"type": "Probe", "count": false}]}]})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    const size_t live = runtime->LiveObjectCount();

    EXPECT_FALSE(runtime->LoadSceneNow(1));
    EXPECT_EQ(runtime->ActiveScene().Name(), "Good");
    EXPECT_EQ(runtime->LiveObjectCount(), live) << "nothing of the broken scene is kept";
    // The live count could balance out by chance, so the surviving Probe is also checked by its
    // owner's name.
    std::vector<Probe*> probes = FindObjectsOfType<Probe>(true);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->Owner().Name(), "Keep");
}

TEST_F(ContentLibraryTest, BrokenFilesAreReportedNotCrashedOn) {
    UseContent({"Main"});
    WriteContent("scenes/Main.json", R"({"objects": [{"name": )");
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    EXPECT_NE(content->LastErrors().front().find("not valid JSON"), std::string::npos);

    // The template has itself as a child, so expanding it without a cycle check would never end.
    WriteContent("templates/Loop.json", R"({"children": [{"template": "Loop"}]})");
    LogCapture log;
    EXPECT_FALSE(content->FindTemplate("Loop"));
    EXPECT_GE(log.CountContaining(LogLevel::Error, "contains itself"), 1);
    // Joined to the templates folder, this name would lead to build.json in the content root.
    EXPECT_FALSE(content->FindTemplate("../build")) << "template names are not paths";

    // Valid JSON of the wrong shape: "scenes" has to be a list, not a string.
    WriteContent("build.json", R"({"scenes": "Main"})");
    ContentLibrary broken(contentDir.Path());
    EXPECT_FALSE(broken.LoadBuildList());
}

// Runs the real content through the same code, so a mistake in a shipped file fails here.
TEST_F(ContentLibraryTest, ShippedContentLoadsWithoutErrors) {
    ContentLibrary shipped(STACKSERVE_CONTENT_DIR);
    ASSERT_TRUE(shipped.LoadBuildList());
    runtime->SetSceneSource(&shipped);
    // Comparing with an empty list, and not just testing for emptiness, makes a failure print the
    // errors.
    EXPECT_EQ(shipped.CheckAll(), std::vector<std::string>{});
    for (int index = 0; index < shipped.SceneCount(); ++index) {
        EXPECT_TRUE(runtime->LoadSceneNow(index)) << shipped.SceneName(index);
        // Loading alone does not reach Start, which runs when a frame is stepped.
        StepFrames(2);
    }
}

}  // namespace
