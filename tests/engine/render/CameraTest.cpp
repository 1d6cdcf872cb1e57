// Camera projection to window pixels, the main-camera lookup, and the virtual camera rig: the
// live camera's choice, the cut, the eased blend. No window: the screen is 540 x 960.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/ScreenProjection.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The expected pixels below follow from this size: the centre is (270, 480) and the width is
// 0.5625 of the height. It must match the fixture's screen, which the first test checks through
// ScreenSize.
constexpr float ScreenWidth = 540.0f;
constexpr float ScreenHeight = 960.0f;

class CameraTest : public testing_support::EngineFixture {
protected:
    // Camera::Main goes by the tag and the active state, so both the tag here and the owner's
    // SetActive in the tests decide which camera is found.
    static Camera& AddMainCamera(Vector3 position, Vector3 eulerDegrees) {
        SceneObject& object = SceneObject::Create("Main Camera");
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles(eulerDegrees);
        return object.AddComponent<Camera>();
    }
    // The defaults give equal priorities, so between two such cameras the one enabled later wins.
    // A blendSeconds of 0 makes a cut.
    static VirtualCamera& AddVirtualCamera(const std::string& name, Vector3 position,
                                           Vector3 eulerDegrees, int priority = 10,
                                           float blendSeconds = 0.5f) {
        SceneObject& object = SceneObject::Create(name);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles(eulerDegrees);
        VirtualCamera& camera = object.AddComponent<VirtualCamera>();
        camera.priority = priority;
        camera.blendSeconds = blendSeconds;
        return camera;
    }
    // Looks the main camera up on every call and does not check for null, so an active tagged
    // camera must exist.
    static Transform& MainTransform() { return Camera::Main()->GetTransform(); }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, WorldPointsLandWhereTheViewPutsThem) {
    // The helper sets no field of view, so this relies on the camera's default of 40 degrees from
    // top to bottom. Half of it at 10 m is 10 * tan(20), about 3.64 m.
    const float halfHeight = 10.0f * std::tan(glm::radians(20.0f));  // fov 40 at 10 m
    // About 480 / 3.64 = 131.9 pixels, so a point 1 m right of the centre at 10 m lands near x =
    // 401.9.
    const float pixelsPerMetre = (ScreenHeight / 2.0f) / halfHeight;
    struct Case {
        const char* what;
        Vector3 cameraPosition;
        Vector3 cameraEuler;
        Vector3 world;
        Vector3 expected;  // x from the left, y from the bottom, depth
    };
    // The right edge lies at 3.64 * 0.5625, about 2.05 m. The camera turned by 90 degrees stands
    // at x = 1 and the point at x = 6, which gives the depth of 5.
    const Case cases[] = {
        {"straight ahead lands mid-screen", Vector3(0.0f), Vector3(0.0f), Vector3(0, 0, 10),
         Vector3(270, 480, 10)},
        {"on the top edge of the view", Vector3(0.0f), Vector3(0.0f), Vector3(0, halfHeight, 10),
         Vector3(270, 960, 10)},
        {"on the right edge of the view", Vector3(0.0f), Vector3(0.0f),
         Vector3(halfHeight * ScreenWidth / ScreenHeight, 0, 10), Vector3(540, 480, 10)},
        {"turned right, it looks along +x", Vector3(1, 2, 3), Vector3(0, 90, 0), Vector3(6, 2, 3),
         Vector3(270, 480, 5)},
        {"from above, world right stays screen right", Vector3(0, 10, 0), Vector3(90, 0, 0),
         Vector3(1, 0, 0), Vector3(270 + pixelsPerMetre, 480, 10)},
        {"from above, world forward is screen up", Vector3(0, 10, 0), Vector3(90, 0, 0),
         Vector3(0, 0, 1), Vector3(270, 480 + pixelsPerMetre, 10)},
        {"behind the camera the depth is negative", Vector3(0.0f), Vector3(0.0f), Vector3(0, 0, -4),
         Vector3(270, 480, -4)},
    };
    for (const Case& c : cases) {
        Camera& camera = AddMainCamera(c.cameraPosition, c.cameraEuler);
        EXPECT_EQ(camera.ScreenSize(), Vector2(ScreenWidth, ScreenHeight));
        const Vector3 screen = camera.WorldToScreenPoint(c.world);
        ExpectNear(screen, c.expected, 0.05f, c.what);

        // No projected point here has these coordinates, so an unchanged value shows that the
        // refused call did not write its output.
        Vector2 topLeft(-1.0f);
        const bool inFront = ScreenProjection::ProjectToScreen(c.world, topLeft);
        EXPECT_EQ(inFront, c.expected.z > 0.0f) << c.what;
        if (inFront) {
            EXPECT_NEAR(topLeft.x, c.expected.x, 0.05f) << c.what;
            // ProjectToScreen counts y from the top and WorldToScreenPoint from the bottom: the
            // top edge is 960 in one and 0 in the other.
            EXPECT_NEAR(topLeft.y, ScreenHeight - c.expected.y, 0.05f) << c.what;
        } else {
            EXPECT_EQ(topLeft, Vector2(-1.0f)) << "untouched when refused: " << c.what;
        }
        camera.Owner().SetActive(false);  // the next case's camera becomes the main one
    }
}

TEST_F(CameraTest, MainCameraIsTheFirstActiveTaggedOne) {
    Vector2 screen;
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_FALSE(ProjectToScreen(Vector3(0, 0, 10), screen)) << "no camera";

    SceneObject& untagged = SceneObject::Create("Overview");
    untagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera without the tag is not the main one";

    Camera& first = AddMainCamera(Vector3(0.0f), Vector3(0.0f));
    Camera& second = AddMainCamera(Vector3(0.0f), Vector3(0.0f));
    // Both are active and tagged, so the order of creation decides.
    EXPECT_EQ(Camera::Main(), &first);
    first.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), &second);
    // No frame is stepped before the next check, so the lookup must pass over a destroyed camera
    // immediately. The first one is still inactive, so none is left.
    Destroy(second.Owner());
    EXPECT_EQ(Camera::Main(), nullptr) << "destroyed at once, for the lookup";
}

TEST_F(CameraTest, RigCutsOnTheFirstFrameThenBlendsEasedToANewlyEnabledCamera) {
    // Placed far from both virtual cameras, so a rig that blended on its first frame instead of
    // cutting would miss the position checked below.
    AddMainCamera(Vector3(100.0f), Vector3(0.0f));
    VirtualCamera& wide = AddVirtualCamera("Wide", Vector3(0, 10, -10), Vector3(45, 0, 0));
    StepFrames(1);
    ExpectNear(MainTransform().Position(), Vector3(0, 10, -10), 1e-5f, "a cut, no blend");
    EXPECT_TRUE(wide.IsLive());

    const Vector3 closePosition(4, 3, -2);
    // Has the same priority as Wide, so being enabled later is what makes it live.
    VirtualCamera& close = AddVirtualCamera("Close", closePosition, Vector3(20, 90, 0), 10, 0.5f);
    // The frame that picks the new camera still shows the old position; the blend's time is
    // counted from here.
    StepFrames(1);
    EXPECT_TRUE(close.IsLive()) << "the camera enabled last";
    ExpectNear(MainTransform().Position(), Vector3(0, 10, -10), 1e-5f, "the blend starts here");

    // In-out easing: behind a straight line in the first quarter, ahead of it in the last.
    auto progress = [&] {
        // The share of the straight path covered so far: 0 at Wide, 1 at Close, which are about
        // 11.4 m apart.
        return Vec3::Distance(MainTransform().Position(), Vector3(0, 10, -10)) /
               Vec3::Distance(closePosition, Vector3(0, 10, -10));
    };
    // At 60 frames a second this is 27% of the time. A straight line would have covered 0.27 of
    // the path and failed the upper bound of 0.2.
    StepFrames(8);  // 0.133 s of 0.5
    EXPECT_GT(progress(), 0.0f);
    EXPECT_LT(progress(), 0.2f);
    // Now 22 frames or 73% of the time, where a straight line would still be short of 0.8.
    StepFrames(14);  // 0.367 s
    EXPECT_GT(progress(), 0.8f);
    EXPECT_LT(progress(), 1.0f);
    EXPECT_TRUE(Runtime::Current().GetService<CameraRig>().IsBlending());
    StepFrames(8);  // 0.5 s
    ExpectNear(MainTransform().Position(), closePosition, 1e-4f, "arrived");
    EXPECT_LT(Quat::Angle(MainTransform().Rotation(), close.GetTransform().Rotation()), 0.01f);
    EXPECT_FALSE(Runtime::Current().GetService<CameraRig>().IsBlending());

    // With the blend over, a move of the live camera must reach the main camera within one frame,
    // without new smoothing.
    close.GetTransform().SetPosition(Vector3(5, 3, -2));
    StepFrames(1);
    ExpectNear(MainTransform().Position(), Vector3(5, 3, -2), 1e-5f, "follows the live camera");
}

TEST_F(CameraTest, LiveCameraIsTheLatestEnabledThenTheHighestPriority) {
    AddMainCamera(Vector3(0.0f), Vector3(0.0f));
    // Enabled in the same frame: priority decides, whatever the creation order.
    VirtualCamera& high = AddVirtualCamera("High", Vector3(1, 0, 0), Vector3(0.0f), 20, 0.0f);
    // Created last, so a rule that went by creation order would pick this one and fail.
    VirtualCamera& low = AddVirtualCamera("Low", Vector3(2, 0, 0), Vector3(0.0f), 5, 0.0f);
    StepFrames(1);
    EXPECT_TRUE(high.IsLive());
    EXPECT_FALSE(low.IsLive());

    // Enabled later: it wins over a higher priority.
    low.SetEnabled(false);
    // This frame separates the disabling from the enabling, so Low comes back in a later frame
    // than the one in which High was enabled.
    StepFrames(1);
    low.SetEnabled(true);
    StepFrames(1);
    EXPECT_TRUE(low.IsLive());
    ExpectNear(MainTransform().Position(), Vector3(2, 0, 0), 1e-5f, "blendSeconds 0 cuts");

    // The live one goes: back to the other.
    low.Owner().SetActive(false);
    StepFrames(1);
    EXPECT_TRUE(high.IsLive());
    ExpectNear(MainTransform().Position(), Vector3(1, 0, 0), 1e-5f, "the remaining camera");

    // None left: the main camera stays where it was, and code may move it.
    Destroy(high.Owner());
    // With no virtual camera left, the rig must stop writing to the main transform, or it would
    // undo the position set below.
    StepFrames(1);
    EXPECT_EQ(Runtime::Current().GetService<CameraRig>().LiveCamera(), nullptr);
    MainTransform().SetPosition(Vector3(7, 7, 7));
    StepFrames(2);
    ExpectNear(MainTransform().Position(), Vector3(7, 7, 7), 1e-6f, "its own transform");
}

TEST_F(CameraTest, BlendKeepsGoingWhileTheGameIsPaused) {
    AddMainCamera(Vector3(0.0f), Vector3(0.0f));
    // Takes the first frame's cut, so that Shop is reached by a blend.
    AddVirtualCamera("Start", Vector3(0.0f), Vector3(0.0f));
    StepFrames(1);
    AddVirtualCamera("Shop", Vector3(0, 0, 10), Vector3(0.0f), 10, 0.25f);
    Time::SetTimeScale(0.0f);
    // Longer than the blend's 0.25 s. On scaled time no time would pass and the camera would stay
    // at z = 0.
    StepFrames(20);  // 0.33 s of unscaled time
    ExpectNear(MainTransform().Position(), Vector3(0, 0, 10), 1e-4f, "unscaled time");
}

}  // namespace
