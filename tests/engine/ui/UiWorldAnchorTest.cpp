// World-anchored elements follow the projection of their target and hide behind the camera.
#include <gtest/gtest.h>

#include "engine/ui/UiWorldAnchor.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::UiTest;

namespace {

class UiWorldAnchorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A stand-in camera looking down +z: one world unit is 100 pixels from the window's
        // centre, and anything with z < 0 is behind it.
        Ui::SetWorldProjector([](Vector3 world, Vector2& screen) {
            if (world.z < 0.0f) {
                return false;
            }
            screen = Vector2(270.0f + world.x * 100.0f, 480.0f - world.y * 100.0f);
            return true;
        });
        target = &SceneObject::Create("Stall");
        SceneObject& canvas = AddCanvas("Canvas");
        bubble = &SceneObject::Create("Bubble", &canvas);
        UiRect& rect = bubble->AddComponent<UiRect>();
        rect.SetPivot(Vector2(0.5f, 1.0f));  // the bubble's bottom edge sits on the point
        rect.SetSize(Vector2(100.0f, 40.0f));
        rect.SetAnchoredPosition(Vector2(0.0f, -10.0f));
        anchor = &bubble->AddComponent<UiWorldAnchor>();
        anchor->SetTarget(target);
        anchor->SetWorldOffset(Vector3(0.0f, 1.0f, 0.0f));
        AddBox(*bubble, "Icon", Vector2(0), Vector2(20)).AddComponent<UiImage>();
    }
    const ScreenRect& BubbleRect() const {
        return bubble->GetComponent<UiRect>()->LastScreenRect();
    }

    SceneObject* target = nullptr;
    SceneObject* bubble = nullptr;
    UiWorldAnchor* anchor = nullptr;
};

TEST_F(UiWorldAnchorTest, FollowsItsTargetEachFrame) {
    target->GetTransform().SetPosition(Vector3(1.0f, 0.0f, 5.0f));
    StepFrames(1);
    ASSERT_TRUE(anchor->IsOnScreen());
    // The point (370, 380), raised 5 pixels; the 50 x 20 bubble hangs above it.
    EXPECT_EQ(BubbleRect().position, Vector2(345.0f, 355.0f));
    EXPECT_EQ(BubbleRect().size, Vector2(50.0f, 20.0f));
    const auto icon = Quads(Ui::SpriteTextureId);
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0].min, Vector2(345.0f, 355.0f)) << "children are laid out inside it";

    target->GetTransform().SetPosition(Vector3(-1.0f, 2.0f, 5.0f));
    StepFrames(1);
    EXPECT_EQ(BubbleRect().position, Vector2(145.0f, 155.0f));
}

TEST_F(UiWorldAnchorTest, HiddenBehindTheCameraOrWithoutATarget) {
    target->GetTransform().SetPosition(Vector3(0.0f, 0.0f, -3.0f));
    StepFrames(1);
    EXPECT_FALSE(anchor->IsOnScreen());
    EXPECT_TRUE(Quads(Ui::SpriteTextureId).empty());

    target->GetTransform().SetPosition(Vector3(0.0f, 0.0f, 3.0f));
    StepFrames(1);
    EXPECT_TRUE(anchor->IsOnScreen());

    Destroy(*target);
    StepFrames(1);
    EXPECT_FALSE(anchor->IsOnScreen());
    EXPECT_TRUE(Quads(Ui::SpriteTextureId).empty());
}

}  // namespace
