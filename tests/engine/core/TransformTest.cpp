// The cached world matrix against the matrix worked out afresh from the local poses: every
// change that moves a transform, a parent or the hierarchy must reach the cache.
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// The world matrix as the parents' local poses give it now, with no cache.
Matrix4 FreshWorldMatrix(const Transform& transform) {
    // Scale applies first, then rotation, then translation. MatchesFresh compares with ==, so the
    // grouping of these products matters too: floats multiplied in another order may round
    // differently.
    const Matrix4 local = glm::translate(Matrix4(1.0f), transform.LocalPosition()) *
                          glm::mat4_cast(transform.LocalRotation()) *
                          glm::scale(Matrix4(1.0f), transform.LocalScale());
    const Transform* parent = transform.Parent();
    return parent ? FreshWorldMatrix(*parent) * local : local;
}

// The world rotation as the parents' local rotations give it now, with no cache.
Quaternion FreshRotation(const Transform& transform) {
    const Transform* parent = transform.Parent();
    // The product is normalised at each level below the top, while a top-level rotation is
    // returned untouched. The comparison is exact, so adding or dropping a normalise here can
    // change the outcome.
    return parent ? glm::normalize(FreshRotation(*parent) * transform.LocalRotation())
                  : transform.LocalRotation();
}

// The world position as the parents' local poses carry the local position now, with no cache.
Vector3 FreshPosition(const Transform& transform) {
    Vector3 point = transform.LocalPosition();
    for (const Transform* parent = transform.Parent(); parent != nullptr;
         parent = parent->Parent()) {
        // Each pass lifts the point one level up, from this parent's space into that of its own
        // parent. For example (0, 1, 1) under an unturned parent at (1, 0, 2) with scale 2 becomes
        // (1, 2, 4).
        point = parent->LocalPosition() + parent->LocalRotation() * (parent->LocalScale() * point);
    }
    return point;
}

::testing::AssertionResult MatchesFreshPosition(const Transform& transform) {
    // Exact equality on purpose: a tolerance could hide a cache left stale by a small move.
    if (transform.Position() == FreshPosition(transform)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << transform.Owner().Path() << ": cached world position is stale";
}

::testing::AssertionResult MatchesFreshRotation(const Transform& transform) {
    if (transform.Rotation() == FreshRotation(transform)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << transform.Owner().Path() << ": cached rotation is stale";
}

::testing::AssertionResult MatchesFresh(const Transform& transform) {
    // The matrix is read first, so the position and rotation checks that follow run on a transform
    // whose matrix has just been brought up to date. Reading those two alone is left to the random
    // test.
    const Matrix4 cached = transform.LocalToWorldMatrix();
    const Matrix4 fresh = FreshWorldMatrix(transform);
    if (cached == fresh) {
        const ::testing::AssertionResult position = MatchesFreshPosition(transform);
        return position ? MatchesFreshRotation(transform) : position;
    }
    // Only the translation column is printed, so a mismatch in rotation or scale alone can show
    // two equal positions here.
    return ::testing::AssertionFailure()
           << transform.Owner().Path() << ": cached position (" << cached[3].x << ", "
           << cached[3].y << ", " << cached[3].z << "), fresh (" << fresh[3].x << ", " << fresh[3].y
           << ", " << fresh[3].z << ")";
}

class TransformTest : public testing_support::EngineFixture {
protected:
    // Root > Middle > Leaf, and a separate Other; every matrix read once, so all are cached.
    void SetUp() override {
        EngineFixture::SetUp();
        root = &SceneObject::Create("Root");
        middle = &SceneObject::Create("Middle", root);
        leaf = &SceneObject::Create("Leaf", middle);
        other = &SceneObject::Create("Other");
        root->GetTransform().SetLocalPosition(Vector3(1, 0, 2));
        middle->GetTransform().SetLocalEulerAngles(Vector3(0, 30, 0));
        leaf->GetTransform().SetLocalPosition(Vector3(0, 1, 1));
        other->GetTransform().SetLocalPosition(Vector3(-3, 0, 0));
        // Without these reads the first check would work each matrix out for the first time, and a
        // change that failed to mark the cache would go unnoticed.
        for (SceneObject* object : {root, middle, leaf, other}) {
            object->GetTransform().LocalToWorldMatrix();
        }
    }
    Transform& T(SceneObject* object) { return object->GetTransform(); }

    // Plain pointers that SetUp fills again each time it runs; they point into the current
    // runtime's scene and must not be kept across a TearDown.
    SceneObject* root = nullptr;
    SceneObject* middle = nullptr;
    SceneObject* leaf = nullptr;
    SceneObject* other = nullptr;
};

TEST_F(TransformTest, CachedMatrixFollowsEveryChangeAboveOrAtTheObject) {
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The lambdas reach root, middle, leaf and other through the fixture when they run, not when
    // the list is built. That is why one list serves all passes although SetUp replaces the
    // objects before each change.
    const std::vector<Change> changes = {
        {"root moved", [&] { T(root).SetLocalPosition(Vector3(4, 1, -2)); }},
        {"root turned", [&] { T(root).SetLocalEulerAngles(Vector3(10, 80, 0)); }},
        {"root scaled", [&] { T(root).SetLocalScale(Vector3(2, 0.5f, 3)); }},
        {"root placed in world",
         [&] { T(root).SetPositionAndRotation(Vector3(7), Quat::Euler(0, 45, 0)); }},
        {"middle rotated", [&] { T(middle).SetLocalRotation(Quat::Euler(5, 0, 20)); }},
        {"middle looks at a point", [&] { T(middle).LookAt(Vector3(9, 0, 9)); }},
        {"leaf placed in world", [&] { T(leaf).SetPosition(Vector3(0, 5, 0)); }},
        {"leaf turned in world", [&] { T(leaf).SetEulerAngles(Vector3(0, 90, 0)); }},
        {"middle moved under other, world kept", [&] { T(middle).SetParent(&T(other)); }},
        {"middle moved under other, local kept", [&] { T(middle).SetParent(&T(other), false); }},
        {"leaf moved to the top, local kept", [&] { T(leaf).SetParent(nullptr, false); }},
        {"other moved under leaf, local kept", [&] { T(other).SetParent(&T(leaf), false); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change starts from a new, fully cached tree, so none can hide behind the one
        // before. The calls stay paired with the framework's own: its SetUp ran before the body
        // and its TearDown follows the last pass.
        TearDown();
        SetUp();
        change.apply();
        // All four are checked, so a change that wrongly disturbs an unrelated object fails as
        // well as one that misses a descendant.
        for (SceneObject* object : {root, middle, leaf, other}) {
            EXPECT_TRUE(MatchesFresh(T(object)));
        }
    }
}

TEST_F(TransformTest, ChildCreatedUnderAMovedParentStartsFromTheParentsNewPose) {
    // Nothing is read between this move and the creation below, so the new child hangs under
    // ancestors whose matrices were last read before the move.
    T(root).SetLocalPosition(Vector3(0, 0, 10));
    SceneObject& late = SceneObject::Create("Late", leaf);
    late.GetTransform().SetLocalPosition(Vector3(1, 0, 0));
    EXPECT_TRUE(MatchesFresh(late.GetTransform()));
    EXPECT_TRUE(MatchesFresh(T(leaf)));
}

// Changes and reads in a random order, some reads skipped, so parts of the tree are left out
// of date while others are read again (the world rotation or position alone, too): the pattern that
// finds a mark that stopped too early.
TEST_F(TransformTest, CachedMatricesStayExactThroughRandomChangesAndReads) {
    std::vector<SceneObject*> objects = {root, middle, leaf, other};
    // The index stays within the first four entries, so root, middle, leaf and other each get one
    // extra child, which gives the tree branches as well as a chain.
    for (int index = 0; index < 4; ++index) {
        objects.push_back(&SceneObject::Create("Extra" + std::to_string(index),
                                               objects[static_cast<size_t>(index)]));
    }
    // The fixed seed makes a build repeat the same run, so the step number in a failure message
    // leads back to the same change.
    std::mt19937 random(7);
    auto pick = [&] { return objects[random() % objects.size()]; };
    // Gives -5 to 4.95 in steps of 0.05: a draw of 0 becomes -5 and 199 becomes 199 / 20 - 5 =
    // 4.95.
    auto value = [&] { return static_cast<float>(random() % 200) / 20.0f - 5.0f; };
    for (int step = 0; step < 2000; ++step) {
        SceneObject* target = pick();
        // Five of the eight outcomes change something and three read. A read checks the target
        // alone, which leaves the rest of the tree as out of date as it was.
        switch (random() % 8) {
            case 0:
                T(target).SetLocalPosition(Vector3(value(), value(), value()));
                break;
            case 1:
                T(target).SetLocalEulerAngles(Vector3(value() * 30, value() * 30, 0));
                break;
            case 2:
                // Uniform and between 0.5 and 1.495, so a scale never reaches zero and a world
                // position can still be turned back into a local one.
                T(target).SetLocalScale(Vector3(1.0f + 0.1f * value()));
                break;
            case 3:
                T(target).SetPosition(Vector3(value(), value(), value()));
                break;
            case 4: {
                // One time in four the target goes to the top level; otherwise the pick may be the
                // target itself or one of its descendants. The second argument keeps the world
                // pose or the local one, at even odds.
                SceneObject* parent = random() % 4 == 0 ? nullptr : pick();
                target->SetParent(parent, random() % 2 == 0);  // refused when it would loop
                break;
            }
            case 5:
                ASSERT_TRUE(MatchesFreshRotation(T(target))) << "step " << step;
                break;
            case 6:
                ASSERT_TRUE(MatchesFreshPosition(T(target))) << "step " << step;
                break;
            default:
                // An ASSERT, so the run stops at the first stale read instead of reporting
                // everything that follows from it.
                ASSERT_TRUE(MatchesFresh(T(target))) << "step " << step;
                break;
        }
    }
    // The steps read only what was picked, so this last sweep catches objects left stale and not
    // read since.
    for (SceneObject* object : objects) {
        EXPECT_TRUE(MatchesFresh(T(object)));
    }
}

TEST_F(TransformTest, WorldVersionChangesOnlyWhenTheWorldPoseMay) {
    // Sets the rotation through the very call repeated below, so the repeat writes an identical
    // quaternion; the Euler setter used in SetUp need not give the same bits.
    T(middle).SetLocalRotation(Quat::Euler(0, 30, 0));
    const uint64_t leafVersion = T(leaf).WorldVersion();
    const uint64_t otherVersion = T(other).WorldVersion();
    EXPECT_EQ(T(leaf).WorldVersion(), leafVersion) << "reading again";
    T(leaf).SetLocalPosition(T(leaf).LocalPosition());
    T(middle).SetLocalRotation(Quat::Euler(0, 30, 0));
    T(root).SetLocalScale(T(root).LocalScale());
    EXPECT_EQ(T(leaf).WorldVersion(), leafVersion) << "set to the values it had";

    T(root).SetLocalPosition(Vector3(0, 3, 0));
    // Versions are compared only for being equal or different; nothing here relies on their size
    // or on how far one change advances them.
    const uint64_t movedVersion = T(leaf).WorldVersion();
    EXPECT_NE(movedVersion, leafVersion) << "a grandparent moved";
    EXPECT_EQ(T(other).WorldVersion(), otherVersion) << "an unrelated object";

    T(leaf).SetParent(&T(other), false);
    EXPECT_NE(T(leaf).WorldVersion(), movedVersion) << "re-parented";
}

// Moves its transform to `target` when written, counting the writes.
class RaisingPose final : public DeferredPose {
public:
    // Holds a reference to the transform and does not register itself; the test hands it over with
    // DeferPose and must keep it alive while it is registered.
    explicit RaisingPose(Transform& posed, Vector3 target) : posed(posed), target(target) {}
    void ApplyDeferredPose() override {
        // Unregister before writing: SetLocalPosition is itself a change that first writes a
        // waiting pose, so with this one still registered the call would lead back here.
        posed.DeferPose(nullptr);
        posed.SetLocalPosition(target);
        ++writes;
    }
    Transform& posed;
    Vector3 target;
    int writes = 0;
};

TEST_F(TransformTest, DeferredPoseIsWrittenBeforeAnyReadOrChangeAtOrUnderIt) {
    const Vector3 target(0.0f, 2.0f, 0.0f);
    struct Case {
        const char* what;
        std::function<Vector3(Transform& posed, Transform& child)> readOrChange;
        Vector3 expected;  // what the read gives, or where the posed transform ends up
    };
    // The posed parent is neither turned nor scaled, so a child at (1, 0, 0) under the target (0,
    // 2, 0) is expected at (1, 2, 0).
    const Case cases[] = {
        {"own local position", [](Transform& posed, Transform&) { return posed.LocalPosition(); },
         target},
        {"own world position", [](Transform& posed, Transform&) { return posed.Position(); },
         target},
        {"child's cached matrix",
         [](Transform&, Transform& child) { return Vector3(child.LocalToWorldMatrix()[3]); },
         target + Vector3(1.0f, 0.0f, 0.0f)},
        {"child's world position", [](Transform&, Transform& child) { return child.Position(); },
         target + Vector3(1.0f, 0.0f, 0.0f)},
        // A change made after the pose was left wins over it.
        {"own change",
         [](Transform& posed, Transform&) {
             // The waiting pose is still written first, which the count of one write below
             // confirms, and then 5 replaces it. Written afterwards, it would leave (0, 2, 0).
             posed.SetLocalPosition(Vector3(5.0f, 0.0f, 0.0f));
             return posed.LocalPosition();
         },
         Vector3(5.0f, 0.0f, 0.0f)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SceneObject& parent = SceneObject::Create("Posed");
        SceneObject& child = SceneObject::Create("Child", &parent);
        child.GetTransform().SetLocalPosition(Vector3(1.0f, 0.0f, 0.0f));
        // Both caches filled before the pose is left, so a stale one would show.
        ASSERT_TRUE(MatchesFresh(child.GetTransform()));
        RaisingPose pose(parent.GetTransform(), target);
        parent.GetTransform().DeferPose(&pose);
        // Leaving a pose costs no write by itself; the first read or change below triggers it.
        EXPECT_EQ(pose.writes, 0);
        EXPECT_EQ(test.readOrChange(parent.GetTransform(), child.GetTransform()), test.expected);
        // Exactly one: zero would mean the read saw the old pose, and two that the pose stayed
        // registered after being written.
        EXPECT_EQ(pose.writes, 1);
        EXPECT_FALSE(parent.GetTransform().HasDeferredPose());
        EXPECT_TRUE(MatchesFresh(child.GetTransform()));
        Destroy(parent);
        StepFrames(1);
    }
}

TEST_F(TransformTest, ForgottenDeferredPoseIsNeverWritten) {
    SceneObject& object = SceneObject::Create("Posed");
    RaisingPose pose(object.GetTransform(), Vector3(0.0f, 2.0f, 0.0f));
    object.GetTransform().DeferPose(&pose);
    // Passing null drops the waiting pose without writing it, so the object stays at the origin
    // where it was created, even when its position is read next.
    object.GetTransform().DeferPose(nullptr);
    EXPECT_EQ(object.GetTransform().Position(), Vec3::Zero);
    EXPECT_EQ(pose.writes, 0);
}

}  // namespace
}  // namespace engine
