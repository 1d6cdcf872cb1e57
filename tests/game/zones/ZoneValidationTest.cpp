// Content rules of the zones, piles and stacks, checked when their scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace {

// Each case describes the components of one zone with a single fault, loads them in a scene and
// expects the load to fail with exactly one error. The error names the component, the field and
// the value or part at fault, so the texts are part of what is tested.
class ZoneValidationTest : public testing_support::EngineFixture {};

TEST_F(ZoneValidationTest, ZonesWithoutTheirPartsOrWithImpossibleValuesAreContentErrors) {
    // Cases about other rules start with this valid trigger, so that the missing-trigger error
    // does not join theirs.
    constexpr const char* Trigger =
        R"({"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true})";
    struct Case {
        std::string components;
        std::string expected;  // the one error, after "<file>: Zone: "
    };
    // Row and layer sizes start at 1, so 0 is already wrong for a length, while times may be 0 and
    // need a negative value to fail. Fractional values appear in the message with six decimals,
    // -0.5 as -0.500000, and whole numbers plainly. The working spot names an object that exists
    // but has nothing to colour.
    const Case cases[] = {
        {R"({"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Door", "doorTransform": "Leaf"})",
         "Door.zone: a zone needs a trigger collider on its own object: add a BoxCollider with "
         "\"isTrigger\": true"},
        {std::string(Trigger) + R"(, {"type": "Door"})",
         "Door.doorTransform: a door needs the leaf that swings: name it (usually a child of "
         "the door)"},
        {std::string(Trigger) +
             R"(, {"type": "Door", "doorTransform": "Leaf", "closeDuration": -1})",
         "Door.closeDuration: a swing lasts 0 seconds or more, got -1.000000"},
        {std::string(Trigger) + R"(, {"type": "Activator"})",
         "Activator.linkedObject: an activator shows an object: name the one it shows"},
        {std::string(Trigger) + R"(, {"type": "WorkingSpot", "indicatorImage": "Leaf"})",
         "WorkingSpot.indicatorImage: 'Leaf' has neither a UiImage nor a MeshRenderer to "
         "colour; give it one or name another object"},
        {std::string(Trigger) + R"(, {"type": "ObjectPile", "stackType": "Food", "length": 0})",
         "ObjectPile.length: a row holds 1 item or more, got 0"},
        {std::string(Trigger) + R"(, {"type": "ObjectPile", "width": -2})",
         "ObjectPile.width: a layer holds 1 row or more, got -2"},
        {std::string(Trigger) + R"(, {"type": "ObjectPile", "dropInterval": -0.5})",
         "ObjectPile.dropInterval: the time between two hand-outs is 0 seconds or more, got "
         "-0.500000"},
        {std::string(Trigger) + R"(, {"type": "ObjectStack", "stackInterval": -1})",
         "ObjectStack.stackInterval: the time between two takes is 0 seconds or more, got "
         "-1.000000"},
    };
    for (const Case& c : cases) {
        UseContent({"Zones"});
        // Leaf is a bare object beside the zone, there so that the cases naming it fail for their
        // own fault and not for an unknown name.
        WriteContent("scenes/Zones.json", R"({"objects": [{"name": "Leaf"},
            {"name": "Zone", "components": [)" +
                                              c.components + "]}]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.components;
        // Comparing the complete list also catches a fault that is reported twice.
        EXPECT_EQ(
            content->LastErrors(),
            std::vector<std::string>{contentDir.Path() + "/scenes/Zones.json: Zone: " + c.expected})
            << c.components;
    }
}

}  // namespace
