// Touch and mouse routing: the top-most target wins, blocking images and disabled buttons
// swallow touches, and a click needs the pointer down and up on the same button.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/FloatingJoystick.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::UiTest;

namespace {

// Builds small canvases through the fixture, feeds pointer events to Ui::HandlePointer and reads
// the outcome from click counters, IsPressed, IsHeld and the rebuilt draw list. Boxes are given in
// reference pixels but taps in window pixels, so a button of size 200 is 100 wide on screen. The
// click handlers keep references to local counters, which must stay alive while events are sent.
// Table tests begin each case with UseFreshRuntime, so the canvases of one case do not sit under
// the next.
class UiPointerTest : public UiTest {};

// At scale 0.5 a box at reference (100, 100) of size 200 covers window pixels 50 to 150, and one
// at (150, 150) covers 75 to 175: this point is in both.
constexpr Vector2 Overlap{100.0f, 100.0f};

TEST_F(UiPointerTest, TopMostTargetWins) {
    struct Case {
        const char* name;
        // Builds two overlapping buttons; returns which one should get the tap.
        std::function<UiButton*(int& first, int& second)> build;
    };
    // The expected winner counts into `second` and the loser into `first`, so one pair of checks
    // serves the whole table. Cases with a single button leave `first` at zero.
    const Case cases[] = {
        {"later sibling over earlier",
         [](int& first, int& second) {
             SceneObject& canvas = AddCanvas("Canvas");
             AddButton(canvas, "A", Vector2(100), Vector2(200), first);
             return &AddButton(canvas, "B", Vector2(150), Vector2(200), second);
         }},
        {"child over parent",
         [](int& first, int& second) {
             SceneObject& canvas = AddCanvas("Canvas");
             UiButton& parent = AddButton(canvas, "A", Vector2(100), Vector2(200), first);
             // Child positions count from the parent's corner: 100 + 50 puts this box at reference
             // 150, window pixels 75 to 175, so it holds the shared point too.
             return &AddButton(parent.Owner(), "B", Vector2(50), Vector2(200), second);
         }},
        {"higher sort order over a canvas made later",
         [](int& first, int& second) {
             // The winner is made first, so creation order alone would favour the other canvas and
             // the sort order has to decide.
             SceneObject& high = AddCanvas("High", 2);
             SceneObject& low = AddCanvas("Low", 1);
             UiButton& top = AddButton(high, "B", Vector2(150), Vector2(200), second);
             AddButton(low, "A", Vector2(100), Vector2(200), first);
             return &top;
         }},
        {"a plain image over a button does not hide it",
         [](int& first, int& second) {
             SceneObject& canvas = AddCanvas("Canvas");
             UiButton& button = AddButton(canvas, "B", Vector2(100), Vector2(200), second);
             // Made after the button and covering window pixels 0 to 200, so it lies over the
             // tapped point. It is not made a raycast target, unlike the icon in the next case.
             AddBox(canvas, "Decoration", Vector2(0), Vector2(400)).AddComponent<UiImage>();
             (void)first;
             return &button;
         }},
        {"an icon inside a button presses the button",
         [](int& first, int& second) {
             SceneObject& canvas = AddCanvas("Canvas");
             UiButton& button = AddButton(canvas, "B", Vector2(100), Vector2(200), second);
             AddBox(button.Owner(), "Icon", Vector2(0), Vector2(200))
                 .AddComponent<UiImage>()
                 .SetRaycastTarget(true);
             (void)first;
             return &button;
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UseFreshRuntime();
        int first = 0;
        int second = 0;
        UiButton* expected = testCase.build(first, second);
        const Vector2 tapAt = Overlap;  // inside both boxes
        // No frame has run: the hit test lays the new buttons out itself.
        ASSERT_NE(Ui::FindTargetAt(tapAt), nullptr);
        // Accepts the button or anything below it, because the icon may be what is hit. IsChildOf
        // must also hold for a transform and itself, as the target can be the button.
        EXPECT_TRUE(Ui::FindTargetAt(tapAt)->GetTransform().IsChildOf(expected->GetTransform()));
        Tap(tapAt);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
    }
}

TEST_F(UiPointerTest, BlockingImageStopsTouchesToEverythingUnderIt) {
    SceneObject& game = AddCanvas("Game", 0);
    int clicks = 0;
    AddButton(game, "Upgrade", Vector2(100), Vector2(200), clicks);
    auto& joystick = SceneObject::Create("Stick", &game).AddComponent<FloatingJoystick>();
    SceneObject& popup = AddCanvas("Popup", 10);
    SceneObject& blocker = SceneObject::Create("Blocker", &popup);
    blocker.AddComponent<UiImage>().SetRaycastTarget(true);  // no rect: covers the canvas

    Tap(Overlap);
    // This point is clear of the button (50 to 150), so the joystick is what would take the touch
    // if the blocker let it through.
    Down(Vector2(400, 800));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(joystick.IsHeld());
    Up(Vector2(400, 800));

    // With the popup gone the same tap must click, which shows that the blocker, not a misplaced
    // button, stopped the first one.
    popup.SetActive(false);
    Tap(Overlap);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, DisabledButtonSwallowsTouchesWithoutClicking) {
    SceneObject& canvas = AddCanvas("Canvas");
    int underClicks = 0;
    int disabledClicks = 0;
    AddButton(canvas, "Under", Vector2(100), Vector2(200), underClicks);
    // Same box as "Under" but added later, so it is on top and a touch that leaked through would
    // show up in underClicks or in the joystick.
    UiButton& disabled = AddButton(canvas, "Disabled", Vector2(100), Vector2(200), disabledClicks);
    disabled.SetInteractable(false);
    auto& joystick = SceneObject::Create("Stick", &canvas).AddComponent<FloatingJoystick>();

    Down(Overlap);
    EXPECT_FALSE(disabled.IsPressed());
    EXPECT_FALSE(joystick.IsHeld());
    Up(Overlap);
    EXPECT_EQ(disabledClicks, 0);
    EXPECT_EQ(underClicks, 0);
    // Clicking from code is refused as well, and the return value reports it.
    EXPECT_FALSE(disabled.Click());

    disabled.SetInteractable(true);
    Tap(Overlap);
    EXPECT_EQ(disabledClicks, 1);
}

TEST_F(UiPointerTest, ClickNeedsPointerDownAndUpOnTheButton) {
    const Vector2 inside = Overlap;
    const Vector2 outside{400.0f, 800.0f};
    struct Case {
        const char* name;
        std::vector<PointerEvent> events;
        int clicks;
    };
    // The number in each event is the pointer id. The button is chosen at Down: dragging in from
    // outside does not press it, while dragging out and back keeps the press, and a release counts
    // only for the pointer that pressed.
    const Case cases[] = {
        {"down and up inside",
         {{PointerEvent::Kind::Down, 1, inside}, {PointerEvent::Kind::Up, 1, inside}},
         1},
        {"released outside",
         {{PointerEvent::Kind::Down, 1, inside},
          {PointerEvent::Kind::Move, 1, outside},
          {PointerEvent::Kind::Up, 1, outside}},
         0},
        {"pressed outside, released inside",
         {{PointerEvent::Kind::Down, 1, outside},
          {PointerEvent::Kind::Move, 1, inside},
          {PointerEvent::Kind::Up, 1, inside}},
         0},
        {"dragged out and back in",
         {{PointerEvent::Kind::Down, 1, inside},
          {PointerEvent::Kind::Move, 1, outside},
          {PointerEvent::Kind::Move, 1, inside},
          {PointerEvent::Kind::Up, 1, inside}},
         1},
        {"another finger's release does not click",
         {{PointerEvent::Kind::Down, 1, inside}, {PointerEvent::Kind::Up, 2, inside}},
         0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UseFreshRuntime();
        int clicks = 0;
        AddButton(AddCanvas("Canvas"), "Button", Vector2(100), Vector2(200), clicks);
        for (const PointerEvent& event : testCase.events) {
            Ui::HandlePointer(event);
        }
        EXPECT_EQ(clicks, testCase.clicks);
    }
}

TEST_F(UiPointerTest, ButtonShowsPressedAndDisabledStates) {
    SceneObject& canvas = AddCanvas("Canvas");
    int clicks = 0;
    UiButton& button = AddButton(canvas, "Button", Vector2(100), Vector2(200), clicks);
    // Added as a child so that it is drawn after the face: back() is then the label, and a change
    // in it must have come down from the button.
    AddBox(button.Owner(), "Label", Vector2(0), Vector2(200)).AddComponent<UiImage>();
    int subscribed = 0;
    button.OnClick.Subscribe(button, [&subscribed] { ++subscribed; });

    // The draw list is a snapshot, so a state change shows only after another BuildFrame. The
    // quads are returned by value, which keeps `normal` valid for comparison with later frames.
    auto drawn = [] {
        Ui::BuildFrame();
        return Quads(Ui::SpriteTextureId);
    };
    const auto normal = drawn();
    ASSERT_EQ(normal.size(), 10u);  // the nine-sliced face and the label
    EXPECT_EQ(normal.back().color, Vector4(1.0f));

    Down(Overlap);
    EXPECT_TRUE(button.IsPressed());
    const auto pressed = drawn();
    EXPECT_LT(pressed.back().color.r, 1.0f) << "the tint reaches the button's children";
    EXPECT_LT(pressed.back().max.x - pressed.back().min.x,
              normal.back().max.x - normal.back().min.x)
        << "a pressed button shrinks a little";
    // Sliding off drops the pressed look while the finger is still down, and the release out there
    // must not add to the click counts checked at the end.
    Move(Vector2(400, 800));
    EXPECT_FALSE(button.IsPressed());
    Up(Vector2(400, 800));

    button.SetInteractable(false);
    const auto disabled = drawn();
    EXPECT_LT(disabled.back().color.a, 1.0f);
    EXPECT_LT(disabled.back().color.g, 1.0f);

    button.SetInteractable(true);
    Tap(Overlap);
    // The handler from SetOnClick and the OnClick subscriber both run, once each, for the one
    // completed tap.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(subscribed, 1);
}

TEST_F(UiPointerTest, ScaledButtonTakesTouchesWhereItIsDrawn) {
    SceneObject& canvas = AddCanvas("Canvas");
    int clicks = 0;
    UiButton& button = AddButton(canvas, "Button", Vector2(100), Vector2(200), clicks);
    const Vector2 justOutside{160.0f, 100.0f};  // the button covers 50 to 150

    // Half the width grows from 50 to 75 window pixels, so the button now covers 25 to 175 and the
    // point at x = 160 falls inside. No frame is built in between, so the hit test must pick up
    // the new scale itself.
    button.GetTransform().SetLocalScale(Vector3(1.5f, 1.5f, 1.0f));  // about its centre
    Tap(justOutside);
    EXPECT_EQ(clicks, 1);

    // Scaled about its centre, the button collapses onto (100, 100), the very point tapped next,
    // so an empty box must not count as hit even there.
    button.GetTransform().SetLocalScale(Vector3(0.0f, 0.0f, 1.0f));  // popped out of sight
    Tap(Overlap);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, CancelledPressesNeverClick) {
    SceneObject& canvas = AddCanvas("Canvas");
    int clicks = 0;
    UiButton& button = AddButton(canvas, "Button", Vector2(100), Vector2(200), clicks);

    Down(Overlap);
    // By the time of the release the button is enabled again, so disabling it must drop the press
    // at once; checking the state at Up would miss it.
    button.SetInteractable(false);
    button.SetInteractable(true);
    Up(Overlap);

    Down(Overlap);
    Ui::CancelPointers();
    Up(Overlap);

    Down(Overlap);
    // Kept for last because the button stays inactive from here on.
    button.Owner().SetActive(false);
    Up(Overlap);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
