// Ray casts: layer masks, the trigger query, nearest-first, shape hits and rays from inside.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// Layers are numbered from 0 and a mask has one bit per layer, so layer 1 is matched by the mask 1
// << 1 = 2.
constexpr int EntranceLayer = 1;
constexpr uint32_t DefaultMask = 1u << 0;
constexpr uint32_t EntranceMask = 1u << EntranceLayer;

class RaycastTest : public physics_test::PhysicsFixture {};

// One ray against the fixed row of three colliders. The distance is read only when a hit is
// expected.
struct MaskCase {
    const char* name;
    uint32_t mask;
    TriggerQuery triggers;
    float maxDistance;
    const char* expected;  // nullptr: no hit
    float distance;
};

TEST_F(RaycastTest, HitsTheNearestColliderThatTheMaskAndTriggerQueryAllow) {
    // Along +z from the origin: an Entrance trigger, a Default wall, an Entrance sphere.
    AddBox("Door", {0, 0, 2}, {2, 2, 1}, true).Owner().SetLayer(EntranceLayer);
    AddBox("Wall", {0, 0, 4}, {2, 2, 1});
    AddSphere("Ball", {0, 0, 6}, 0.5f).Owner().SetLayer(EntranceLayer);
    // Every row removes some colliders by mask, trigger query or length and names the nearest one
    // left. The pair 3.4 and 3.5 around the wall's face shows that the maximum distance is
    // inclusive.
    const std::vector<MaskCase> cases = {
        {"solid only", Physics::AllLayers, TriggerQuery::Ignore, 100, "Wall", 3.5f},
        {"with triggers", Physics::AllLayers, TriggerQuery::Collide, 100, "Door", 1.5f},
        {"entrance solid", EntranceMask, TriggerQuery::Ignore, 100, "Ball", 5.5f},
        {"entrance with triggers", EntranceMask, TriggerQuery::Collide, 100, "Door", 1.5f},
        {"default with triggers", DefaultMask, TriggerQuery::Collide, 100, "Wall", 3.5f},
        {"too short", Physics::AllLayers, TriggerQuery::Ignore, 3.4f, nullptr, 0},
        {"just long enough", Physics::AllLayers, TriggerQuery::Ignore, 3.5f, "Wall", 3.5f},
        {"empty mask", 0, TriggerQuery::Collide, 100, nullptr, 0},
    };
    for (const MaskCase& test : cases) {
        SCOPED_TRACE(test.name);
        RaycastHit hit;
        const bool any =
            Physics::Raycast({0, 0, 0}, {0, 0, 1}, test.maxDistance, hit, test.mask, test.triggers);
        // The overload without a hit result must give the same answer as the one that fills it in.
        EXPECT_EQ(
            Physics::Raycast({0, 0, 0}, {0, 0, 1}, test.maxDistance, test.mask, test.triggers),
            any);
        // A mismatch ends the test here, before the collider of a missed ray could be read.
        ASSERT_EQ(any, test.expected != nullptr);
        if (any) {
            EXPECT_EQ(hit.collider->Owner().Name(), test.expected);
            EXPECT_NEAR(hit.distance, test.distance, 1e-4f);
            // The ray starts at the origin and runs along +z, so the point's z equals the
            // distance. Each of these surfaces faces back towards it.
            EXPECT_NEAR(hit.point.z, test.distance, 1e-4f);
            EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
        }
    }
}

TEST_F(RaycastTest, SkipsDisabledAndInactiveColliders) {
    BoxCollider& near = AddBox("Near", {0, 0, 2}, {1, 1, 1});
    BoxCollider& middle = AddBox("Middle", {0, 0, 4}, {1, 1, 1});
    AddBox("Far", {0, 0, 6}, {1, 1, 1});
    // One collider is switched off as a component, the other through its object. The ray has to
    // pass both and reach the third.
    near.SetEnabled(false);
    middle.Owner().SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Far");
    Destroy(hit.collider->Owner());
    // The ray is cast straight after the destroy, without a frame between, and must no longer find
    // the object.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
}

// One ray against one shape. The function adds the collider to a fresh object at the origin,
// turning or scaling it first where needed.
struct ShapeCase {
    const char* name;
    std::function<void(SceneObject&)> build;
    Vector3 origin;
    Vector3 direction;  // not unit on purpose in some cases
    bool hits;
    float distance;
    Vector3 normal;
};

TEST_F(RaycastTest, RaysMeetEachShapeAtItsSurface) {
    const float diagonal = std::sqrt(2.0f);
    auto box = [](SceneObject& o, Vector3 size) { o.AddComponent<BoxCollider>().size = size; };
    // The height includes both caps: with 3.0 and a radius of 0.5 the cap centres are at y = 1 and
    // -1 and the tips at 1.5 and -1.5. A level ray at y = 1.25 passes 0.25 above a centre, meets
    // the cap 0.433 from the axis, and so travels 4.567 from x = -5.
    auto capsule = [](SceneObject& o) {
        auto& c = o.AddComponent<CapsuleCollider>();
        c.radius = 0.5f;
        c.height = 3.0f;
    };
    const std::vector<ShapeCase> cases = {
        {"box face",
         [&](SceneObject& o) {
             // The near face is at x = -1, 4 units from the start. The direction has length 2, yet
             // the distance is still in world units.
             box(o, {2, 2, 2});
         },
         {-5, 0, 0},
         {2, 0, 0},
         true,
         4.0f,
         {-1, 0, 0}},
        {"turned box edge",
         [&](SceneObject& o) {
             // Turned by 45 degrees, the nearest edge is at x = -1.414. At z = 0.3 the face lies
             // 0.3 further back, so the ray travels 5 - 1.414 + 0.3 = 3.886.
             o.GetTransform().SetEulerAngles({0, 45, 0});
             box(o, {2, 2, 2});
         },
         // Beside the front edge, on the face whose outward normal is (-1, 0, 1).
         {-5, 0, 0.3f},
         {1, 0, 0},
         true,
         5.0f - diagonal + 0.3f,
         {-0.7071f, 0, 0.7071f}},
        {"box missed",
         [&](SceneObject& o) {
             // The top is at y = 1, so a ray at 1.1 passes just over it.
             box(o, {2, 2, 2});
         },
         {-5, 1.1f, 0},
         {1, 0, 0},
         false,
         0,
         {}},
        {"box behind",
         [&](SceneObject& o) {
             // The ray starts beyond the box and points away from it. A shape behind the origin
             // must not count.
             box(o, {2, 2, 2});
         },
         {5, 0, 0},
         {1, 0, 0},
         false,
         0,
         {}},
        {"box from inside",
         [&](SceneObject& o) {
             // A start inside a shape is a hit at distance 0, with a normal pointing back against
             // the ray. The sphere and capsule cases follow the same rule.
             box(o, {2, 2, 2});
         },
         {0.5f, 0, 0},
         {0, 0, 1},
         true,
         0.0f,
         {0, 0, -1}},
        {"sphere",
         [](SceneObject& o) { o.AddComponent<SphereCollider>().radius = 1; },
         {0, 5, 0},
         {0, -3, 0},
         true,
         4.0f,
         {0, 1, 0}},
        {"sphere scaled by its largest axis",
         [](SceneObject& o) {
             // A sphere cannot be stretched, so the largest scale, 3, applies on every axis. Along
             // x, where the scale is 1, the surface is still at 3, and the ray from 5 travels 2.
             o.GetTransform().SetLocalScale({1, 3, 2});
             o.AddComponent<SphereCollider>().radius = 1;
         },
         {5, 0, 0},
         {-1, 0, 0},
         true,
         2.0f,
         {1, 0, 0}},
        {"sphere from inside",
         [](SceneObject& o) { o.AddComponent<SphereCollider>().radius = 1; },
         {0, 0.5f, 0},
         {1, 0, 0},
         true,
         0.0f,
         {-1, 0, 0}},
        {"capsule side",
         [&](SceneObject& o) { capsule(o); },
         {-5, 0.8f, 0},
         {1, 0, 0},
         true,
         4.5f,
         {-1, 0, 0}},
        {"capsule top cap",
         [&](SceneObject& o) { capsule(o); },
         {0, 5, 0},
         {0, -1, 0},
         true,
         3.5f,
         {0, 1, 0}},
        {"capsule cap's rim",
         [&](SceneObject& o) { capsule(o); },
         // A quarter unit above the top sphere's centre: past the cylinder, on the cap.
         {-5, 1.25f, 0},
         {1, 0, 0},
         true,
         5.0f - std::sqrt(0.5f * 0.5f - 0.25f * 0.25f),
         {-std::sqrt(0.75f), 0.5f, 0}},
        {"capsule passed over",
         [&](SceneObject& o) { capsule(o); },
         {-5, 1.6f, 0},
         {1, 0, 0},
         false,
         0,
         {}},
        {"lying capsule",
         [&](SceneObject& o) {
             // The quarter turn lays the capsule along x, so the ray meets the tip of a cap at
             // -1.5 after 3.5 units.
             o.GetTransform().SetEulerAngles({0, 0, 90});
             capsule(o);
         },
         {-5, 0, 0},
         {1, 0, 0},
         true,
         3.5f,
         {-1, 0, 0}},
        {"capsule from inside",
         [&](SceneObject& o) { capsule(o); },
         {0, 1.2f, 0},
         {0, 0, 1},
         true,
         0.0f,
         {0, 0, -1}},
        {"zero direction",
         [&](SceneObject& o) {
             // The start is inside the box, where any real direction would hit at distance 0. A
             // zero direction must be reported as a miss instead.
             box(o, {2, 2, 2});
         },
         {0, 0, 0},
         {0, 0, 0},
         false,
         0,
         {}},
    };
    for (const ShapeCase& test : cases) {
        SCOPED_TRACE(test.name);
        SceneObject& target = Place("Target", {0, 0, 0});
        test.build(target);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(test.origin, test.direction, 100, hit), test.hits);
        if (test.hits) {
            EXPECT_NEAR(hit.distance, test.distance, 1e-4f);
            // Directions may have any length, so they are normalised before being scaled by the
            // distance. This is done only for hits, since the zero direction has no unit form.
            const Vector3 expectedPoint =
                test.origin + Vec3::Normalized(test.direction) * test.distance;
            EXPECT_NEAR(Vec3::Distance(hit.point, expectedPoint), 0.0f, 1e-4f);
            EXPECT_NEAR(Vec3::Distance(hit.normal, test.normal), 0.0f, 1e-3f);
        }
        // Every target stands at the origin, so the old one has to go before the next is built.
        Destroy(target);
        StepFrames(1);
    }
}

TEST_F(RaycastTest, ShortForwardRayFindsAnEntranceTriggerFromAboveTheFeet) {
    // The customers' check: half a unit from position + (0, 1, 0) along their forward.
    BoxCollider& entrance = AddBox("Entrance", {0, 1, 0}, {2, 2, 0.2f}, true);
    entrance.Owner().SetLayer(EntranceLayer);
    // The counter spans z from -0.325 to -0.275, between the customer and the entrance. It stays
    // on its default layer, and so does the customer's capsule, so the mask leaves both out.
    AddBox("Counter", {0, 1, -0.3f}, {2, 2, 0.05f});
    SceneObject& customer = Place("Customer", {0, 0, -1.5f});
    customer.AddComponent<CapsuleCollider>().center = {0, 1, 0};
    // Moves the customer and casts at once, with no frame between, so the ray starts from the new
    // position.
    const auto lookFrom = [&](float z) {
        customer.GetTransform().SetPosition({0, 0, z});
        const Vector3 origin = customer.GetTransform().Position() + Vector3(0, 1, 0);
        return Physics::Raycast(origin, customer.GetTransform().Forward(), 0.5f, EntranceMask,
                                TriggerQuery::Collide);
    };
    EXPECT_FALSE(lookFrom(-1.5f));
    // From inside its own capsule and through a solid counter, it sees the entrance.
    EXPECT_TRUE(lookFrom(-0.5f));
    // The same ray without the trigger query finds nothing, because the entrance is a trigger and
    // the mask excludes the solid counter.
    EXPECT_FALSE(Physics::Raycast({0, 1, -0.5f}, {0, 0, 1}, 0.5f, EntranceMask));
}

}  // namespace
