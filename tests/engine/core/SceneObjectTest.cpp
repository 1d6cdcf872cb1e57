// Component look-ups by class: the answers of dynamic_cast, kept per class after the first.
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Not derived from Component, so a look-up can reach it only by casting across from the component
// that also implements it.
class Readout {
public:
    virtual ~Readout() = default;
    virtual std::string Reading() const = 0;
    int padding[4] = {};  // so the interface does not sit at the start of its object
};

class Sensor : public Behaviour {};
class HeatSensor final : public Sensor {};
// Readout is the second base, so its address differs from that of the component; handing back the
// component's own address would be wrong.
class Dial final : public Behaviour, public Readout {
public:
    std::string Reading() const override { return "dial"; }
};
// A component that is not a Behaviour. Being added first, it must be found for Component and
// passed over for Behaviour.
class Plain final : public Component {};

class SceneObjectTest : public testing_support::EngineFixture {};

TEST_F(SceneObjectTest, GetComponentAnswersAsDynamicCastForEveryClassAndBase) {
    SceneObject& object = SceneObject::Create("Panel");
    Plain& plain = object.AddComponent<Plain>();
    HeatSensor& heat = object.AddComponent<HeatSensor>();
    Dial& dial = object.AddComponent<Dial>();
    // Asked twice: the second answer comes from what the first one learnt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(object.GetComponent<Component>(), &plain);
        EXPECT_EQ(object.GetComponent<Plain>(), &plain);
        // Where several components match, the earliest added is the answer: the heat sensor comes
        // before the dial.
        EXPECT_EQ(object.GetComponent<Behaviour>(), &heat);
        EXPECT_EQ(object.GetComponent<Sensor>(), &heat);
        EXPECT_EQ(object.GetComponent<HeatSensor>(), &heat);
        EXPECT_EQ(object.GetComponent<Dial>(), &dial);
        // A cross cast moves the pointer to the interface inside the object.
        Readout* readout = object.GetComponent<Readout>();
        // Asserted, since the pointer is called through on the next line.
        ASSERT_EQ(readout, static_cast<Readout*>(&dial));
        EXPECT_EQ(readout->Reading(), "dial");
        EXPECT_EQ(object.GetComponents<Behaviour>(), (std::vector<Behaviour*>{&heat, &dial}));
        const SceneObject& constant = object;
        EXPECT_EQ(constant.GetComponent<const Sensor>(), &heat);
        // A Dial shares the base Behaviour with Sensor but is not one, so a kept answer for the
        // common base must not be used here.
        EXPECT_EQ(ComponentCast<Sensor>(static_cast<const Component*>(&dial)), nullptr);
    }
    // The same classes asked of another object: what was learnt is about classes, so no component
    // found on the panel may turn up here.
    SceneObject& empty = SceneObject::Create("Empty");
    empty.AddComponent<Plain>();
    EXPECT_EQ(empty.GetComponent<Sensor>(), nullptr);
    EXPECT_EQ(empty.GetComponent<Readout>(), nullptr);
    // Casting a null component gives null, as dynamic_cast does.
    EXPECT_EQ(ComponentCast<Sensor>(static_cast<Component*>(nullptr)), nullptr);
}

TEST_F(SceneObjectTest, LookUpsSkipDestroyedComponentsAndKeepCreationOrder) {
    SceneObject& first = SceneObject::Create("First");
    Sensor& gone = first.AddComponent<Sensor>();
    HeatSensor& kept = first.AddComponent<HeatSensor>();
    SceneObject& child = SceneObject::Create("Child", &first);
    Sensor& inChild = child.AddComponent<Sensor>();
    SceneObject& hidden = SceneObject::Create("Hidden");
    Dial& hiddenDial = hidden.AddComponent<Dial>();
    hidden.SetActive(false);

    // No frame is stepped afterwards, so the component has not been freed yet. It was also the
    // first one added and would be the first answer if look-ups did not skip it.
    Destroy(gone);
    EXPECT_EQ(first.GetComponent<Sensor>(), &kept);
    // The search begins with the object's own components and then goes down to the child's.
    EXPECT_EQ(first.GetComponentsInChildren<Sensor>(), (std::vector<Sensor*>{&kept, &inChild}));
    EXPECT_EQ(child.GetComponentInParent<HeatSensor>(), &kept);
    EXPECT_EQ(FindObjectsOfType<Sensor>(), (std::vector<Sensor*>{&kept, &inChild}));
    // Passing true brings in components on inactive objects, while the destroyed sensor stays out
    // of this list as well.
    EXPECT_EQ(FindObjectsOfType<Behaviour>(true),
              (std::vector<Behaviour*>{&kept, &inChild, &hiddenDial}));
    EXPECT_EQ(FindObjectOfType<Dial>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Dial>(true), &hiddenDial);
}

}  // namespace
}  // namespace engine
