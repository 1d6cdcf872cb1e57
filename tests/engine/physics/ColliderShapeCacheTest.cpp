// A collider keeps its world shape until its object moves or a shape field changes: the shape
// must never lag behind, and must not be rebuilt while nothing changed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsGeometry_local.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

// A box that counts how often its shape is built.
class CountingBox final : public Collider {
public:
    // Public like the fields of a real collider. The shape depends on it, so it is also handed out
    // through ShapeFields.
    Vector3 size{1.0f};
    int builds = 0;

private:
    ColliderShape BuildShape() const override {
        // The method is const, yet the count has to change. Casting const away is legal because
        // AddComponent creates the object as non-const.
        ++const_cast<CountingBox*>(this)->builds;
        return Geometry::MakeBox(GetTransform().LocalToWorldMatrix(), center, size);
    }
    // Gives the values of this class that shape the box. The fourth component is a constant zero,
    // so it can never look like a change.
    Vector4 ShapeFields() const override { return Vector4(size, 0.0f); }
};

class ColliderShapeCacheTest : public physics_test::PhysicsFixture {};

TEST_F(ColliderShapeCacheTest, StillCollidersBuildTheirShapeOnceAcrossFramesAndQueries) {
    CountingBox& wall = Place("Wall", Vector3(0, 0, 5)).AddComponent<CountingBox>();
    CountingBox& zone = Place("Zone", Vector3(0, 0, 0)).AddComponent<CountingBox>();
    zone.isTrigger = true;
    // The mover stands inside the zone, so the trigger has a real overlap to deal with during the
    // 30 frames.
    Place("Player", Vector3(0, 0, 0)).AddComponent<CharacterMover>();
    StepFrames(30);
    for (int ray = 0; ray < 10; ++ray) {
        EXPECT_TRUE(Physics::Raycast(Vector3(0, 0.5f, 0), Vector3(0, 0, 1), 10.0f));
    }
    // One build has to serve all 30 frames and all ten rays.
    EXPECT_EQ(wall.builds, 1);
    EXPECT_EQ(zone.builds, 1);

    wall.GetTransform().SetPosition(Vector3(0, 0, 6));
    // Setting the same position again must not cost a second build. The wall's count goes from 1
    // to 2, and the zone, which did not move, keeps its 1.
    wall.GetTransform().SetPosition(Vector3(0, 0, 6));
    StepFrames(5);
    EXPECT_EQ(wall.builds, 2) << "moved once";
    EXPECT_EQ(zone.builds, 1);
}

// Each change is made after the wall's shape was cached by a first ray; the next ray must see
// the wall where the change put it. The ray runs along +z at the height of 0.5.
TEST_F(ColliderShapeCacheTest, RaysSeeTheWallWhereverTheLastChangePutIt) {
    // One way to make a cached shape stale. The function gets the wall, its box and the wall's
    // parent, and changes whichever it needs.
    struct Change {
        const char* name;
        std::function<void(SceneObject& wall, BoxCollider& box, SceneObject& holder)> apply;
        float distance;  // to the wall's near face afterwards
    };
    const std::vector<Change> changes = {
        {"moved",
         [](SceneObject& wall, BoxCollider&, SceneObject&) {
             // The wall is 1 deep, so its near face is at 8 - 0.5 = 7.5.
             wall.GetTransform().SetPosition(Vector3(0, 0, 8));
         },
         7.5f},
        {"holder moved",
         [](SceneObject&, BoxCollider&, SceneObject& holder) {
             // Only the parent moves. The wall follows to z = -2 + 5 = 3, with its face at 2.5.
             holder.GetTransform().SetPosition(Vector3(0, 0, -2));
         },
         2.5f},
        {"holder scaled",
         [](SceneObject&, BoxCollider&, SceneObject& holder) {
             // Doubling z on the parent affects both offset and depth: the centre goes to 10, the
             // wall becomes 2 deep, and the face is at 9.
             holder.GetTransform().SetLocalScale(Vector3(1, 1, 2));
         },
         9.0f},
        {"holder moved and turned half round",
         [](SceneObject&, BoxCollider&, SceneObject& holder) {
             // The half turn makes the wall's offset of +5 into -5, so its centre is at 6 - 5 = 1
             // and its face at 0.5.
             holder.GetTransform().SetPositionAndRotation(Vector3(0, 0, 6), Quat::Euler(0, 180, 0));
         },
         0.5f},
        {"size grown",
         [](SceneObject&, BoxCollider& box, SceneObject&) { box.size = Vector3(1, 1, 3); }, 3.5f},
        {"center moved",
         [](SceneObject&, BoxCollider& box, SceneObject&) { box.center = Vector3(0, 0, -2); },
         2.5f},
        {"re-parented under a moved object",
         [](SceneObject& wall, BoxCollider&, SceneObject&) {
             SceneObject& elsewhere = SceneObject::Create("Elsewhere");
             elsewhere.GetTransform().SetPosition(Vector3(0, 0, 3));
             // Passing false keeps the local position, so the wall jumps to 3 + 5 = 8. Had it kept
             // its world position, the ray would still find it at 4.5.
             wall.SetParent(&elsewhere, false);
         },
         7.5f},
        {"moved while hidden, then shown",
         [](SceneObject& wall, BoxCollider&, SceneObject&) {
             wall.SetActive(false);
             // The change happens while the collider is out of play. Showing it again must not
             // bring back the shape cached before.
             wall.GetTransform().SetLocalPosition(Vector3(0, 0, 1));
             wall.SetActive(true);
         },
         0.5f},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change gets a fresh runtime, so no wall or holder from an earlier round can stand
        // in the ray's way.
        TearDown();
        SetUp();
        // The holder at the origin, the wall 1 unit deep with its near face at 4.5.
        SceneObject& holder = Place("Holder", Vector3(0));
        SceneObject& wall = SceneObject::Create("Wall", &holder);
        wall.GetTransform().SetLocalPosition(Vector3(0, 0, 5));
        BoxCollider& box = wall.AddComponent<BoxCollider>();
        RaycastHit hit;
        // This ray makes the collider cache its shape and also confirms the starting distance of 5
        // - 0.5 = 4.5, so a wrong start is not blamed on the change.
        ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.5f, 0), Vector3(0, 0, 1), 20.0f, hit));
        ASSERT_NEAR(hit.distance, 4.5f, 1e-4f);

        change.apply(wall, box, holder);
        // No frame is stepped after the change, so the query itself has to notice it.
        ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.5f, 0), Vector3(0, 0, 1), 20.0f, hit));
        EXPECT_NEAR(hit.distance, change.distance, 1e-4f);
    }
}

TEST_F(ColliderShapeCacheTest, TriggerCarriedByAMovingParentMeetsAStillBody) {
    SceneObject& carrier = Place("Carrier", Vector3(0, 0, -5));
    SceneObject& zone = SceneObject::Create("Zone", &carrier);
    zone.AddComponent<BoxCollider>().isTrigger = true;
    Listen(zone);
    AddSphere("Ball", Vector3(0, 0, 0), 0.3f);
    StepFrames(2);
    EXPECT_TRUE(TakeJournal().empty());

    // The zone's own transform is never touched. Its box now surrounds the ball only because its
    // parent moved.
    carrier.GetTransform().SetPosition(Vector3(0, 0, 0));
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Zone:enter:Ball"}));
    carrier.GetTransform().SetLocalScale(Vector3(0.1f));
    // At a tenth of its size the zone's near face is at 0.6 - 0.05 = 0.55, clear of the ball's
    // 0.3. With the old size it would be at 0.1 and still overlap, so the exit proves that the
    // scale was picked up too.
    carrier.GetTransform().SetPosition(Vector3(0, 0, 0.6f));
    StepFrames(1);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Zone:exit:Ball"}));
}

TEST_F(ColliderShapeCacheTest, MoverIsStoppedByAWallThatMovedIntoItsWay) {
    AddBox("Floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    BoxCollider& wall = AddBox("Wall", Vector3(0, 1, 20), Vector3(4, 2, 0.2f));
    CharacterMover& mover = Place("Player", Vector3(0)).AddComponent<CharacterMover>();
    mover.Move(Vector3(0, 0, 0.1f));  // every shape near the path is cached now
    // The wall jumps from far away into the path with no frame in between, so Move has to see the
    // new place by itself.
    wall.GetTransform().SetPosition(Vector3(0, 1, 1));
    for (int step = 0; step < 30; ++step) {
        mover.Move(Vector3(0, 0, 0.1f));
    }
    // Unhindered, the mover would reach z = 3.1. The wall's face is at 0.9, so the centre should
    // stop near 0.6, with 0.05 allowed on top.
    EXPECT_LT(mover.GetTransform().Position().z, 1.0f - 0.1f - mover.radius + 0.05f);
}

}  // namespace
}  // namespace engine
