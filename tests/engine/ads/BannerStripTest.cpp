// The banner strip: drawn along the bottom while shown, the game's interface above it and
// usable there, its own touches kept from the game; nothing of it once hidden.
#include <gtest/gtest.h>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/BannerStrip.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiText.h"
#include "tests/engine/ui/UiTestFixture.h"

namespace ads_testing {
namespace {

using namespace engine;
using namespace engine::ads;

class BannerStripTest : public ui_testing::UiTest {
protected:
    // A 200 x 100 button resting on the bottom edge of the game's canvas.
    UiRect& AddBottomButton(int& clicks) {
        SceneObject& canvas = AddCanvas("Game");
        UiButton& button =
            AddButton(canvas, "Bottom", Vector2(0.0f), Vector2(200.0f, 100.0f), clicks);
        UiRect& rect = *button.Owner().GetComponent<UiRect>();
        rect.SetAnchors(Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f));
        rect.SetPivot(Vector2(0.5f, 1.0f));
        rect.SetAnchoredPosition(Vector2(0.0f));
        return rect;
    }
    SceneObject* Strip() { return runtime->PersistentScene().FindByPath("BannerStrip/Strip"); }
};

TEST_F(BannerStripTest, ShownStripLiftsTheGameAboveItAndTakesItsOwnTouches) {
    int clicks = 0;
    UiRect& button = AddBottomButton(clicks);
    const Vector2 onStrip(270.0f, 940.0f);  // where the button was, now under the strip
    EXPECT_FLOAT_EQ(button.LastScreenRect().Max().y, 960.0f);

    BannerStrip::Get().Show();
    ASSERT_NE(Strip(), nullptr);
    const ScreenRect& strip = Strip()->GetComponent<UiRect>()->LastScreenRect();
    EXPECT_FLOAT_EQ(strip.position.y, 960.0f - BannerStrip::Height * 0.5f);
    EXPECT_FLOAT_EQ(strip.size.x, 540.0f);
    EXPECT_FLOAT_EQ(strip.Max().y, 960.0f);
    EXPECT_FLOAT_EQ(button.LastScreenRect().Max().y, strip.position.y);
    EXPECT_EQ(Ui::FindTargetAt(onStrip), Strip()) << "no joystick, no game button under it";
    Tap(onStrip);
    EXPECT_EQ(clicks, 0);
    Tap(button.LastScreenRect().Center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Strip()->FindChild("Label")->GetComponent<UiText>()->Text(), "Advert");

    BannerStrip::Get().Hide();
    EXPECT_FALSE(Strip()->ActiveInHierarchy());
    EXPECT_EQ(Ui::BottomInset(), 0.0f);
    EXPECT_FLOAT_EQ(button.LastScreenRect().Max().y, 960.0f);
    Tap(onStrip);
    EXPECT_EQ(clicks, 2);
}

TEST_F(BannerStripTest, StripStaysAcrossSceneLoadsAndUnderAnAdvertCard) {
    UseContent({"Main", "Other"});
    WriteContent("scenes/Main.json", R"({"objects": []})");
    WriteContent("scenes/Other.json", R"({"objects": []})");
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    BannerStrip::Get().Show();
    ASSERT_TRUE(runtime->LoadSceneNow(1));
    ASSERT_NE(Strip(), nullptr);
    EXPECT_TRUE(Strip()->ActiveInHierarchy());

    // Drawn over anything of the game's that reaches down there, made later or not.
    SceneObject& late = AddCanvas("Late", BannerStrip::SortOrder - 1);
    late.GetComponent<Canvas>()->SetIgnoresBottomInset(true);
    int clicks = 0;
    AddButton(late, "Everywhere", Vector2(0.0f), Vector2(1080.0f, 1920.0f), clicks);
    EXPECT_EQ(Ui::FindTargetAt(Vector2(270.0f, 940.0f)), Strip());

    AdCard card;
    ASSERT_TRUE(AdOverlay::Get().Show(card));
    SceneObject* target = Ui::FindTargetAt(Vector2(270.0f, 940.0f));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Path(), "AdOverlay/Card") << "the card covers the banner too";
}

}  // namespace
}  // namespace ads_testing
