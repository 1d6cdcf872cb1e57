// The advert card and the banner strip as drawn: the card over the whole frame, the game's
// interface included, with its kind, countdown and close button; the banner's grey strip
// along the bottom with the game's bottom panel drawn just above it. Set
// STACKSERVE_SHOTS_DIR to keep the two frames as PNGs for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/BannerStrip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "tests/engine/render/RenderFixture.h"

namespace render_testing {
namespace {

using namespace engine::ads;

class AdOverlayRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        AddModel("RedBox", Vector3(0.0f));
        AddSun(glm::normalize(Vector3(0.6f, -1.0f, 0.4f)));
        AddCamera(Vector3(0.0f, 4.0f, -5.0f), Vector3(0.0f, 0.5f, 0.0f)).backgroundColor =
            Color(0.1f, 0.1f, 0.1f, 1.0f);
        Ui::SetScreenSize(Width, Height);
        // The game's interface: a green panel along the bottom of its canvas, 200 reference
        // pixels tall.
        SceneObject& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& panel = SceneObject::Create("Panel", &canvas);
        UiRect& rect = panel.AddComponent<UiRect>();
        rect.SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
        rect.SetPivot(Vector2(0.5f, 1.0f));
        rect.SetSize(Vector2(0.0f, 200.0f));
        panel.AddComponent<UiImage>().SetColor(Color(0.1f, 0.8f, 0.1f, 1.0f));
    }

    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("STACKSERVE_SHOTS_DIR")) {
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(folder) + "/" + name));
        }
    }
    static bool IsGrey(Rgb c) {
        return c.r > 150 && c.r < 235 && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8;
    }
};

TEST_F(AdOverlayRenderTest, CardCoversTheWholeFrameWithItsTextsAndCloseButton) {
    AdCard card;
    card.kind = AdKind::Rewarded;
    card.network = "Mediation";
    card.closableAfter = 0.0f;
    card.watchSeconds = 15.0f;
    ASSERT_TRUE(AdOverlay::Get().Show(card));
    Draw();
    Keep("AdOverlayCard.png");

    // The rewarded card's green everywhere but where its texts and button are: over the box, over
    // the game's panel, in the corners.
    const auto isCard = [](Rgb c) {
        return c.g > 100 && c.g < 170 && c.g > c.r * 3 && c.g > c.b * 3 / 2;
    };
    EXPECT_TRUE(isCard(PixelAt(Vector2(10.0f, 160.0f))));
    EXPECT_TRUE(isCard(PixelAt(Vector2(90.0f, 315.0f)))) << "over the game's panel";
    EXPECT_TRUE(isCard(PixelOf(Vector3(0.0f, 0.5f, 0.0f)))) << "over the box";
    int red = 0;
    int white = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Rgb c = PixelAt(Vector2(x, y));
            red += IsRed(c) ? 1 : 0;
            white += c.r > 220 && c.g > 220 && c.b > 220 ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 0) << "nothing of the scene shows through";
    EXPECT_GT(white, 200) << "the kind, the countdown and the X are drawn in white";
    // The close button's dark disc at the top right, beside its X.
    const Rgb close = PixelAt(Vector2(Width - 29.0f, 22.0f));
    EXPECT_LT(close.g, 90);
}

TEST_F(AdOverlayRenderTest, BannerIsAGreyStripAlongTheBottomWithTheGameAboveIt) {
    BannerStrip::Get().Show();
    Draw();
    Keep("BannerStrip.png");

    // At 180 x 320 a reference pixel is a sixth of a window pixel: the strip is 25 pixels,
    // the game's panel the 33 above it.
    EXPECT_TRUE(IsGrey(PixelAt(Vector2(10.0f, Height - 5.0f))));
    EXPECT_TRUE(IsGrey(PixelAt(Vector2(Width - 10.0f, Height - 20.0f))));
    EXPECT_TRUE(IsGreen(PixelAt(Vector2(10.0f, Height - 30.0f))));
    EXPECT_TRUE(IsGreen(PixelAt(Vector2(10.0f, Height - 55.0f))));
    EXPECT_FALSE(IsGreen(PixelAt(Vector2(10.0f, Height - 62.0f))));

    BannerStrip::Get().Hide();
    Draw();
    EXPECT_TRUE(IsGreen(PixelAt(Vector2(10.0f, Height - 5.0f)))) << "no strip, no inset";
}

}  // namespace
}  // namespace render_testing
