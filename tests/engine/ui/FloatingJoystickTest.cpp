// The floating joystick: where it appears, what it feeds into Input, and letting go.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/FloatingJoystick.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::UiTest;

namespace {

class FloatingJoystickTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SceneObject& canvas = AddCanvas("Canvas");
        joystick = &SceneObject::Create("Stick", &canvas).AddComponent<FloatingJoystick>();
        AddButton(canvas, "Button", Vector2(100), Vector2(200), clicks);
    }
    // At scale 0.5 the default radius of 150 reference pixels is 75 window pixels.
    static constexpr float Reach = 75.0f;
    FloatingJoystick* joystick = nullptr;
    int clicks = 0;
};

TEST_F(FloatingJoystickTest, AppearsWhereATouchStartsOutsideButtons) {
    StepFrames(1);
    EXPECT_TRUE(Quads(Ui::SpriteTextureId).size() == 9u) << "only the button before a touch";

    const Vector2 thumb{300.0f, 700.0f};
    Down(thumb);
    ASSERT_TRUE(joystick->IsHeld());
    EXPECT_EQ(joystick->Center(), thumb);
    StepFrames(1);
    const auto quads = Quads(Ui::SpriteTextureId);
    ASSERT_EQ(quads.size(), 11u);  // the ring and the knob (the stick was made first), the button
    for (size_t index = 0; index < 2; ++index) {
        EXPECT_NEAR((quads[index].min.x + quads[index].max.x) * 0.5f, thumb.x, 0.01f);
        EXPECT_NEAR((quads[index].min.y + quads[index].max.y) * 0.5f, thumb.y, 0.01f);
    }
    EXPECT_NEAR(quads[0].max.x - quads[0].min.x, 2.0f * Reach, 0.01f);
    Up(thumb);

    Down(Vector2(100.0f, 100.0f));  // on the button
    EXPECT_FALSE(joystick->IsHeld());
    Up(Vector2(100.0f, 100.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FloatingJoystickTest, DragSetsAxesClampedToTheRing) {
    struct Case {
        const char* name;
        Vector2 drag;  // window pixels from where the touch began
        Vector2 axes;  // x right, y up
    };
    const Case cases[] = {
        {"up to the ring", {0.0f, -Reach}, {0.0f, 1.0f}},
        {"half way right", {Reach * 0.5f, 0.0f}, {0.5f, 0.0f}},
        {"down and left", {-Reach * 0.3f, Reach * 0.4f}, {-0.3f, -0.4f}},
        {"far past the ring, diagonally", {Reach * 3.0f, Reach * 3.0f}, {0.7071f, -0.7071f}},
    };
    const Vector2 start{270.0f, 700.0f};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Down(start);
        Move(start + testCase.drag);
        StepFrames(1);  // Input takes the feed at the next frame
        EXPECT_NEAR(Input::GetAxis("Horizontal"), testCase.axes.x, 1e-3f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), testCase.axes.y, 1e-3f);
        EXPECT_LE(glm::length(joystick->Axes()), 1.0f + 1e-5f);
        EXPECT_LE(glm::length(joystick->KnobPosition() - start), Reach + 1e-3f)
            << "the knob stays inside its ring";
        Up(start + testCase.drag);
    }
}

TEST_F(FloatingJoystickTest, ReleaseHidesItAndClearsTheInput) {
    const Vector2 start{270.0f, 700.0f};
    Down(start);
    Move(start + Vector2(0.0f, -Reach));
    StepFrames(2);
    ASSERT_NEAR(Input::GetAxis("Vertical"), 1.0f, 1e-3f);

    Up(start + Vector2(0.0f, -Reach));
    StepFrames(1);
    EXPECT_FALSE(joystick->IsHeld());
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Quads(Ui::SpriteTextureId).size(), 9u);

    // Hiding it mid-drag lets go too, and a second finger never takes over a held stick.
    Down(start);
    Move(start + Vector2(Reach, 0.0f));
    Down(Vector2(400.0f, 900.0f), 2);
    EXPECT_EQ(joystick->Center(), start);
    StepFrames(1);
    ASSERT_NEAR(Input::GetAxis("Horizontal"), 1.0f, 1e-3f);
    joystick->Owner().SetActive(false);
    StepFrames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

}  // namespace
