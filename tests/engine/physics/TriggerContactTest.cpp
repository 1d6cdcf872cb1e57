// Trigger contacts: enter and leave reports across frames, both sides, silent ends when a side
// goes away, hooks that change the world mid-pass, and which shapes touch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::TriggerRecorder;

namespace {

class TriggerContactTest : public physics_test::PhysicsFixture {};

TEST_F(TriggerContactTest, BodyWalkingThroughReportsEnterAndLeaveOnceToBothSides) {
    BoxCollider& zone = AddBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
    SphereCollider& body = AddSphere("Body", {-3, 0, 0}, 0.5f);
    Listen(zone.Owner());
    Listen(body.Owner());

    // Steps of 0.25: the sphere first touches at x = -1.5 and last touches at x = 1.5.
    std::vector<std::pair<float, std::vector<std::string>>> reports;
    for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
        body.GetTransform().SetPosition({x, 0, 0});
        StepFrames(1);
        std::vector<std::string> frame = TakeJournal();
        if (!frame.empty()) {
            reports.emplace_back(x, frame);
        }
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FLOAT_EQ(reports[0].first, -1.5f);
    EXPECT_EQ(reports[0].second, (std::vector<std::string>{"Zone:enter:Body", "Body:enter:Zone"}));
    EXPECT_FLOAT_EQ(reports[1].first, 1.75f);
    EXPECT_EQ(reports[1].second, (std::vector<std::string>{"Zone:exit:Body", "Body:exit:Zone"}));
    EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(TriggerContactTest, HooksReachOnlyActiveEnabledBehavioursAndNameTheOtherCollider) {
    BoxCollider& zone = AddBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
    BoxCollider& body = AddBox("Body", {5, 0, 0}, {1, 1, 1});
    body.Owner().SetTag("Player");
    Collider* seenByZone = nullptr;
    struct Catcher : Behaviour {
        Collider** seen;
        explicit Catcher(Collider** seen) : seen(seen) {}
        void OnTriggerEnter(Collider& other) override { *seen = &other; }
    };
    zone.Owner().AddComponent<Catcher>(&seenByZone);
    Listen(body.Owner()).SetEnabled(false);
    // A trigger on the body's own object, and a second trigger touching the first, are no
    // contacts.
    BoxCollider& ownTrigger = body.Owner().AddComponent<BoxCollider>();
    ownTrigger.isTrigger = true;
    BoxCollider& otherZone = AddBox("OtherZone", {0.5f, 0, 0}, {2, 2, 2}, true);
    StepFrames(1);

    body.GetTransform().SetPosition({0.5f, 0, 0});
    StepFrames(1);
    ASSERT_EQ(seenByZone, &body);
    EXPECT_TRUE(seenByZone->Owner().CompareTag("Player"));
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_TRUE(World().AreTouching(zone, body));
    EXPECT_FALSE(World().AreTouching(ownTrigger, body));
    EXPECT_FALSE(World().AreTouching(otherZone, zone));
    EXPECT_FALSE(World().AreTouching(zone, otherZone));
}

// Each way of taking a side away, and how to bring it back while still overlapping.
struct SilentEnd {
    const char* name;
    std::function<void(BoxCollider& zone, SphereCollider& body)> takeAway;
    std::function<void(BoxCollider& zone, SphereCollider& body)> bringBack;
};

TEST_F(TriggerContactTest, TakingASideAwayEndsTheContactWithoutLeaveAndReturningEntersAgain) {
    const std::vector<SilentEnd> cases = {
        {"deactivate trigger", [](auto& zone, auto&) { zone.Owner().SetActive(false); },
         [](auto& zone, auto&) { zone.Owner().SetActive(true); }},
        {"deactivate body", [](auto&, auto& body) { body.Owner().SetActive(false); },
         [](auto&, auto& body) { body.Owner().SetActive(true); }},
        {"deactivate body's parent",
         [](auto&, auto& body) { body.Owner().Parent()->SetActive(false); },
         [](auto&, auto& body) { body.Owner().Parent()->SetActive(true); }},
        {"disable trigger collider", [](auto& zone, auto&) { zone.SetEnabled(false); },
         [](auto& zone, auto&) { zone.SetEnabled(true); }},
        {"disable body collider", [](auto&, auto& body) { body.SetEnabled(false); },
         [](auto&, auto& body) { body.SetEnabled(true); }},
        {"destroy body collider", [](auto&, auto& body) { Destroy(body); }, nullptr},
        {"destroy body object", [](auto&, auto& body) { Destroy(body.Owner()); }, nullptr},
        {"destroy trigger object", [](auto& zone, auto&) { Destroy(zone.Owner()); }, nullptr},
    };
    for (const SilentEnd& test : cases) {
        SCOPED_TRACE(test.name);
        BoxCollider& zone = AddBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
        const ObjectRef zoneObject = &zone.Owner();
        SceneObject& holder = Place("Holder", {0, 0, 0});
        SphereCollider& body = AddSphere("Body", {0, 0, 0}, 0.5f);
        body.Owner().SetParent(&holder);
        Listen(zone.Owner());
        Listen(body.Owner());
        StepFrames(1);
        EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Zone:enter:Body", "Body:enter:Zone"}));

        test.takeAway(zone, body);
        StepFrames(2);
        EXPECT_EQ(World().ContactCount(), 0u);
        if (test.bringBack) {
            test.bringBack(zone, body);
            StepFrames(1);
            EXPECT_EQ(TakeJournal(),
                      (std::vector<std::string>{"Zone:enter:Body", "Body:enter:Zone"}));
            EXPECT_EQ(World().ContactCount(), 1u);
        } else {
            // No leave reached the side that stayed.
            EXPECT_TRUE(TakeJournal().empty());
        }
        if (zoneObject) {
            Destroy(*zoneObject);
        }
        Destroy(holder);
        StepFrames(1);
        TakeJournal();
    }
}

TEST_F(TriggerContactTest, MovingAwayWhileSwitchedOffGivesNoLeaveEvenAfterReturning) {
    BoxCollider& zone = AddBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
    SphereCollider& body = AddSphere("Body", {0, 0, 0}, 0.5f);
    Listen(zone.Owner());
    StepFrames(1);
    body.SetEnabled(false);
    body.GetTransform().SetPosition({10, 0, 0});
    StepFrames(1);
    body.SetEnabled(true);
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Zone:enter:Body"}));
}

TEST_F(TriggerContactTest, ContactsAreReportedByCreationOrderOfTriggerThenBody) {
    // Placed against their creation order, so an order by position would differ.
    BoxCollider& first = AddBox("Z1", {5, 0, 0}, {2, 2, 2}, true);
    BoxCollider& second = AddBox("Z2", {-5, 0, 0}, {2, 2, 2}, true);
    SphereCollider& b1 = AddSphere("B1", {0, 0, 50}, 0.2f);
    SphereCollider& b2 = AddSphere("B2", {0, 0, 50}, 0.2f);
    SphereCollider& b3 = AddSphere("B3", {0, 0, 50}, 0.2f);
    Listen(first.Owner());
    Listen(second.Owner());
    StepFrames(1);
    b3.GetTransform().SetPosition({-5.3f, 0, 0});
    b2.GetTransform().SetPosition({4.5f, 0, 0});
    b1.GetTransform().SetPosition({5.5f, 0, 0});
    StepFrames(1);
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"Z1:enter:B1", "Z1:enter:B2", "Z2:enter:B3"}));

    // Leaves come before entries.
    b1.GetTransform().SetPosition({-4.5f, 0, 0});
    b3.GetTransform().SetPosition({0, 0, 50});
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Z1:exit:B1", "Z2:exit:B3", "Z2:enter:B1"}));
}

// Destroys the first body to enter, deactivates the second and moves the third away.
class Bouncer : public Behaviour {
public:
    int enters = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        if (enters == 1) {
            Destroy(other.Owner());
        } else if (enters == 2) {
            other.Owner().SetActive(false);
        } else if (enters == 3) {
            other.GetTransform().SetPosition({100, 0, 0});
        }
    }
};

TEST_F(TriggerContactTest, HooksThatDestroyDeactivateOrMoveBodiesDoNotBreakThePass) {
    BoxCollider& zone = AddBox("Zone", {0, 0, 0}, {4, 2, 2}, true);
    Bouncer& bouncer = zone.Owner().AddComponent<Bouncer>();
    std::vector<SphereCollider*> bodies;
    for (int index = 0; index < 4; ++index) {
        bodies.push_back(&AddSphere("Body" + std::to_string(index), {-1.5f + index, 0, 0}, 0.4f));
        Listen(bodies.back()->Owner());
    }
    StepFrames(1);
    // The pass went on past each change: every body heard of the trigger once, bar the ones
    // taken away before their turn came.
    EXPECT_EQ(bouncer.enters, 4);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Body2:enter:Zone", "Body3:enter:Zone"}));
    StepFrames(2);
    // The moved-away body leaves; the destroyed and deactivated ones end silently.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Body2:exit:Zone"}));
    EXPECT_EQ(World().ContactCount(), 1u);
}

TEST_F(TriggerContactTest, CharacterMoverIsABodyForTriggers) {
    BoxCollider& zone = AddBox("Zone", {0, 1, 0}, {2, 2, 2}, true);
    SceneObject& player = Place("Player", {-5, 0, 0});
    CharacterMover& mover = player.AddComponent<CharacterMover>();
    Listen(zone.Owner());
    StepFrames(1);
    mover.Move({5, 0, 0});
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Zone:enter:Player"}));
}

// Pairs of shapes near their touching distance, rotated and scaled.
struct ShapePair {
    const char* name;
    std::function<Collider&(SceneObject&)> trigger;
    std::function<Collider&(SceneObject&)> body;
    Vector3 bodyPosition;
    Vector3 bodyEulerDegrees;
    bool touching;
};

Collider& Box(SceneObject& object, Vector3 size) {
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    return box;
}
Collider& Sphere(SceneObject& object, float radius) {
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.radius = radius;
    return sphere;
}
Collider& Capsule(SceneObject& object, float radius, float height) {
    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = height;
    return capsule;
}

TEST_F(TriggerContactTest, ShapesTouchExactlyWhenTheirSurfacesMeet) {
    auto unitBox = [](SceneObject& o) -> Collider& { return Box(o, {1, 1, 1}); };
    auto ball = [](SceneObject& o) -> Collider& { return Sphere(o, 0.5f); };
    auto standing = [](SceneObject& o) -> Collider& { return Capsule(o, 0.5f, 3.0f); };
    auto diamondZ = [](SceneObject& o) -> Collider& {
        o.GetTransform().SetLocalEulerAngles({0, 0, 45});
        return Box(o, {1, 1, 1});
    };
    const float diagonal = 0.5f * std::sqrt(2.0f);
    const std::vector<ShapePair> cases = {
        {"boxes face to face", unitBox, unitBox, {0.99f, 0, 0}, {0, 0, 0}, true},
        {"boxes apart", unitBox, unitBox, {1.01f, 0, 0}, {0, 0, 0}, false},
        // A box turned 45 degrees reaches out to half its diagonal.
        {"turned box corner in", unitBox, unitBox, {0.49f + diagonal, 0, 0}, {0, 45, 0}, true},
        {"turned box corner out", unitBox, unitBox, {0.51f + diagonal, 0, 0}, {0, 45, 0}, false},
        // A diamond's edge along z against another's edge along y: only the axis across both
        // edges (x) separates them; each reaches half a diagonal towards the other.
        {"crossed edges touching",
         diamondZ,
         unitBox,
         {2 * diagonal - 0.01f, 0, 0},
         {0, 45, 0},
         true},
        {"crossed edges apart", diamondZ, unitBox, {2 * diagonal + 0.01f, 0, 0}, {0, 45, 0}, false},
        {"sphere by a box corner apart", unitBox, ball, {0.9f, 0.9f, 0}, {0, 0, 0}, false},
        {"sphere by a box corner in", unitBox, ball, {0.8f, 0.5f, 0}, {0, 0, 0}, true},
        {"spheres touching", ball, ball, {0.99f, 0, 0}, {0, 0, 0}, true},
        {"spheres apart", ball, ball, {1.01f, 0, 0}, {0, 0, 0}, false},
        // The capsule is 3 tall: its top cap reaches y = 1.5 above its centre.
        {"capsule top under a box", unitBox, standing, {0, -1.99f, 0}, {0, 0, 0}, true},
        {"capsule top below a box", unitBox, standing, {0, -2.01f, 0}, {0, 0, 0}, false},
        {"lying capsule side by a box", unitBox, standing, {0, 0.99f, 1.0f}, {90, 0, 0}, true},
        {"lying capsule over a box", unitBox, standing, {0, 1.01f, 1.0f}, {90, 0, 0}, false},
        {"capsule beside a sphere", ball, standing, {0.99f, 1.0f, 0}, {0, 0, 0}, true},
        {"capsule past a sphere's top", ball, standing, {0, 2.01f, 0}, {0, 0, 0}, false},
        {"crossed capsules", standing, standing, {0, 0, 0.99f}, {0, 0, 90}, true},
        {"crossed capsules apart", standing, standing, {0, 0, 1.01f}, {0, 0, 90}, false},
    };
    // Turning the whole pair must not change the answer; it also keeps the separating axes
    // off the world axes, where the bounds alone would decide.
    for (Vector3 frameDegrees : {Vector3(0, 0, 0), Vector3(0, 30, 0), Vector3(20, 50, 10)}) {
        for (const ShapePair& test : cases) {
            SCOPED_TRACE(std::string(test.name) + " in frame turned " +
                         std::to_string(frameDegrees.y));
            SceneObject& frame = Place("Frame", {1, 2, 3});
            frame.GetTransform().SetEulerAngles(frameDegrees);
            SceneObject& zoneObject = SceneObject::Create("Zone", &frame);
            Collider& zone = test.trigger(zoneObject);
            zone.isTrigger = true;
            SceneObject& bodyObject = SceneObject::Create("Body", &frame);
            bodyObject.GetTransform().SetLocalPosition(test.bodyPosition);
            bodyObject.GetTransform().SetLocalEulerAngles(test.bodyEulerDegrees);
            Collider& body = test.body(bodyObject);
            StepFrames(1);
            EXPECT_EQ(World().AreTouching(zone, body), test.touching);
            Destroy(frame);
            StepFrames(1);
        }
    }
}

TEST_F(TriggerContactTest, ShapesFollowScaleRotationAndCentreOfTheirObject) {
    // A trigger stretched along x by its parent's scale, offset by its centre.
    SceneObject& parent = Place("Parent", {0, 0, 0});
    parent.GetTransform().SetLocalScale({4, 1, 1});
    SceneObject& zoneObject = SceneObject::Create("Zone", &parent);
    auto& zone = zoneObject.AddComponent<BoxCollider>();
    zone.isTrigger = true;
    zone.center = {0.5f, 0, 0};  // object units: 2 world units along x
    // Spans x in [0, 4] in the world.
    SphereCollider& inside = AddSphere("Inside", {3.8f, 0, 0}, 0.1f);
    SphereCollider& outside = AddSphere("Outside", {-0.3f, 0, 0}, 0.1f);
    // A long box turned upright by its rotation reaches a point above it.
    SceneObject& pillar = Place("Pillar", {10, 0, 0});
    pillar.GetTransform().SetEulerAngles({0, 0, 90});
    auto& pillarBox = pillar.AddComponent<BoxCollider>();
    pillarBox.size = {6, 0.2f, 0.2f};
    pillarBox.isTrigger = true;
    SphereCollider& above = AddSphere("Above", {10, 2.9f, 0}, 0.05f);
    SphereCollider& aside = AddSphere("Aside", {12.9f, 0, 0}, 0.05f);
    StepFrames(1);
    EXPECT_TRUE(World().AreTouching(zone, inside));
    EXPECT_FALSE(World().AreTouching(zone, outside));
    EXPECT_TRUE(World().AreTouching(pillarBox, above));
    EXPECT_FALSE(World().AreTouching(pillarBox, aside));
}

}  // namespace

// A pass takes the last pass's answer for a pair of colliders that are both unchanged since:
// any change to either (its shape, a switch off and on between two passes) asks again.
TEST_F(TriggerContactTest, StillPairsAreAskedAgainAfterAnyChangeToEitherSide) {
    struct Case {
        const char* name;
        Vector3 bodyAt;
        std::function<void(BoxCollider& zone, SphereCollider& body)> change;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {"nothing changes", {0, 0, 0}, [](auto&, auto&) {}, {}},
        {"body switched off and on",
         {0, 0, 0},
         [](auto&, auto& body) {
             body.SetEnabled(false);
             body.SetEnabled(true);
         },
         {"Zone:enter:Body", "Body:enter:Zone"}},
        {"zone switched off and on",
         {0, 0, 0},
         [](auto& zone, auto&) {
             zone.SetEnabled(false);
             zone.SetEnabled(true);
         },
         {"Zone:enter:Body", "Body:enter:Zone"}},
        {"zone grows to the body",
         {2, 0, 0},
         [](auto& zone, auto&) {
             zone.size = {5, 2, 2};
         },
         {"Zone:enter:Body", "Body:enter:Zone"}},
        {"zone shrinks from the body",
         {0.9f, 0, 0},
         [](auto& zone, auto&) {
             zone.size = {0.5f, 2, 2};
         },
         {"Zone:exit:Body", "Body:exit:Zone"}},
        {"zone's centre moves to the body",
         {2, 0, 0},
         [](auto& zone, auto&) {
             zone.center = {2, 0, 0};
         },
         {"Zone:enter:Body", "Body:enter:Zone"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BoxCollider& zone = AddBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
        SphereCollider& body = AddSphere("Body", test.bodyAt, 0.5f);
        Listen(zone.Owner());
        Listen(body.Owner());
        StepFrames(3);
        TakeJournal();
        test.change(zone, body);
        StepFrames(3);
        EXPECT_EQ(TakeJournal(), test.reported);
        Destroy(zone.Owner());
        Destroy(body.Owner());
        StepFrames(1);
        TakeJournal();
    }
}
