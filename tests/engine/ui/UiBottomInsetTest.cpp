// The bottom inset: canvases lay out above a strip kept free along the bottom of the window
// (the advert banner's), the same height on every canvas, unless a canvas covers it itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/ui/UiTestFixture.h"

namespace ui_testing {
namespace {

class UiBottomInsetTest : public UiTest {
protected:
    // A button of 200 x 100 reference pixels whose bottom edge sits on its canvas's bottom edge.
    static UiButton& AddBottomButton(SceneObject& canvas, int& clicks) {
        UiButton& button =
            AddButton(canvas, "Bottom", Vector2(0.0f), Vector2(200.0f, 100.0f), clicks);
        UiRect& rect = *button.Owner().GetComponent<UiRect>();
        rect.SetAnchors(Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f));
        rect.SetPivot(Vector2(0.5f, 1.0f));
        rect.SetAnchoredPosition(Vector2(0.0f));
        return button;
    }
};

TEST_F(UiBottomInsetTest, BottomAnchoredElementsSitAboveTheInsetOnEveryCanvasThatHonoursIt) {
    struct Case {
        int width, height;
        float inset;       // reference pixels
        float insetShown;  // window pixels the strip takes
    };
    const Case cases[] = {
        {540, 960, 0.0f, 0.0f},     {540, 960, 150.0f, 75.0f}, {1080, 1920, 150.0f, 150.0f},
        {540, 1200, 150.0f, 75.0f},  // a taller phone: the reference fits its width
        {1080, 960, 150.0f, 75.0f},  // a wide window: the reference fits its height
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height) + " inset " +
                     std::to_string(test.inset));
        UseFreshRuntime();
        Ui::SetScreenSize(test.width, test.height);
        int clicks = 0;
        SceneObject& game = AddCanvas("Game");
        UiButton& button = AddBottomButton(game, clicks);
        SceneObject& cover = AddCanvas("Cover", 5);
        // A canvas of another reference size stops at the same height.
        cover.GetComponent<Canvas>()->SetReferenceSize(540.0f, 960.0f);
        SceneObject& edge = AddBox(cover, "Edge", Vector2(0.0f), Vector2(10.0f, 10.0f));
        edge.GetComponent<UiRect>()->SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
        edge.GetComponent<UiRect>()->SetPivot(Vector2(0.0f, 1.0f));
        SceneObject& whole = AddCanvas("Whole", 10);
        whole.GetComponent<Canvas>()->SetIgnoresBottomInset(true);
        SceneObject& floor = AddBox(whole, "Floor", Vector2(0.0f), Vector2(10.0f, 10.0f));
        floor.GetComponent<UiRect>()->SetAnchors(Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f));
        floor.GetComponent<UiRect>()->SetPivot(Vector2(1.0f, 1.0f));
        Ui::SetBottomInset(test.inset);

        const float top = static_cast<float>(test.height) - test.insetShown;
        const ScreenRect& rect = button.Owner().GetComponent<UiRect>()->LastScreenRect();
        EXPECT_FLOAT_EQ(rect.Max().y, top);
        EXPECT_FLOAT_EQ(edge.GetComponent<UiRect>()->LastScreenRect().Max().y, top);
        EXPECT_FLOAT_EQ(floor.GetComponent<UiRect>()->LastScreenRect().Max().y,
                        static_cast<float>(test.height));
        Tap(Vector2(rect.Center().x, rect.Max().y - 2.0f));
        EXPECT_EQ(clicks, 1) << "the moved button takes taps where it is drawn";
    }
}

TEST_F(UiBottomInsetTest, BottomInsetRejectsANegativeOrNanHeight) {
    Ui::SetBottomInset(100.0f);
    Ui::SetBottomInset(-5.0f);
    Ui::SetBottomInset(std::nanf(""));
    EXPECT_EQ(Ui::BottomInset(), 100.0f);
}

}  // namespace
}  // namespace ui_testing
