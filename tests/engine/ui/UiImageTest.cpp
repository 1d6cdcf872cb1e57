// Images: fill amounts cut the drawn quads, nine slices keep corners, and the procedural
// sprites really are the shapes their names say.
#include <gtest/gtest.h>

#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::Quad;
using ui_testing::UiTest;

namespace {

// Draws one image at a time and checks it through its output: the quads in the draw list, and the
// atlas texels those quads point at. AddImage sets up the canvas and the image, Ui::BuildFrame
// produces the frame, and Quads or CurrentUiDrawList reads it back. Tests that try several
// settings start each one on a fresh runtime, so a frame holds the quads of a single image and
// their number and order can be checked directly.
class UiImageTest : public UiTest {
protected:
    // A 200 x 100 image at window pixels (100, 100) to (300, 200), at scale 1.
    UiImage& AddImage(UiSprite sprite) {
        // The window equals the canvas's reference size, which makes the scale 1 and lets the
        // expected numbers be read straight as rect coordinates.
        Ui::SetScreenSize(1080, 1920);
        SceneObject& canvas = AddCanvas("Canvas");
        UiImage& image =
            AddBox(canvas, "Image", Vector2(100), Vector2(200, 100)).AddComponent<UiImage>();
        image.SetSprite(sprite);
        return image;
    }
};

// The box around every quad drawn.
Quad Bounds(const std::vector<Quad>& quads) {
    // Starts inside out, so the first quad replaces both corners. An empty list would return this
    // inverted box, which is why the caller checks for quads first.
    Quad bounds{Vector2(1e9f), Vector2(-1e9f), Vector4(0.0f), 0};
    for (const Quad& quad : quads) {
        bounds.min = glm::min(bounds.min, quad.min);
        bounds.max = glm::max(bounds.max, quad.max);
    }
    return bounds;
}

// The number of quads shows how the image was cut, and their common bounds show where the cut
// fell.
TEST_F(UiImageTest, FillAmountDrawsProportionallyLess) {
    struct Case {
        const char* name;
        UiSprite sprite;
        UiFillMethod method;
        float amount;
        // When this is 0 the expected corners below are not looked at, so those cases leave them
        // empty.
        size_t quads;
        Vector2 min;  // window pixels
        Vector2 max;
    };
    // A horizontal quarter of the 200 wide image ends at 100 + 50 = 150. Radial fill runs
    // clockwise from twelve o'clock with one quad for each quarter it reaches, and its angles are
    // measured as if the rect were square: an eighth meets the corner even at 2:1, and three
    // tenths ends at 150 + 16.246. A full circle is one plain quad again. For nine slices, half
    // the width drops the right column and leaves 6, while a 10 pixel sliver stays within the left
    // column and leaves 3.
    const Case cases[] = {
        {"unfilled image", UiSprite::Square, UiFillMethod::None, 0.3f, 1, {100, 100}, {300, 200}},
        {"horizontal quarter",
         UiSprite::Square,
         UiFillMethod::Horizontal,
         0.25f,
         1,
         {100, 100},
         {150, 200}},
        {"vertical half, from the bottom",
         UiSprite::Square,
         UiFillMethod::Vertical,
         0.5f,
         1,
         {100, 150},
         {300, 200}},
        {"horizontal, empty", UiSprite::Square, UiFillMethod::Horizontal, 0.0f, 0, {}, {}},
        {"radial eighth: up to the top-right corner",
         UiSprite::Ring,
         UiFillMethod::Radial360,
         0.125f,
         1,
         {200, 100},
         {300, 150}},
        // The second quarter reaches 18 degrees past three o'clock: 50 * tan(18) below the centre.
        {"radial three tenths",
         UiSprite::Ring,
         UiFillMethod::Radial360,
         0.3f,
         2,
         {200, 100},
         {300, 166.246f}},
        {"radial three quarters",
         UiSprite::Ring,
         UiFillMethod::Radial360,
         0.75f,
         3,
         {100, 100},
         {300, 200}},
        {"radial full", UiSprite::Ring, UiFillMethod::Radial360, 1.0f, 1, {100, 100}, {300, 200}},
        {"radial empty", UiSprite::Ring, UiFillMethod::Radial360, 0.0f, 0, {}, {}},
        {"nine-sliced, whole",
         UiSprite::RoundedRect,
         UiFillMethod::None,
         1.0f,
         9,
         {100, 100},
         {300, 200}},
        {"nine-sliced, horizontal half",
         UiSprite::RoundedRect,
         UiFillMethod::Horizontal,
         0.5f,
         6,
         {100, 100},
         {200, 200}},
        {"nine-sliced, horizontal sliver",
         UiSprite::RoundedRect,
         UiFillMethod::Horizontal,
         0.05f,
         3,
         {100, 100},
         {110, 200}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UseFreshRuntime();
        UiImage& image = AddImage(testCase.sprite);
        image.SetFillMethod(testCase.method);
        image.SetFillAmount(testCase.amount);
        Ui::BuildFrame();
        const auto quads = Quads(Ui::SpriteTextureId);
        // A wrong count ends the whole test, the remaining cases included, since bounds of the
        // wrong quads would say nothing.
        ASSERT_EQ(quads.size(), testCase.quads);
        if (!quads.empty()) {
            const Quad bounds = Bounds(quads);
            EXPECT_NEAR(bounds.min.x, testCase.min.x, 0.01f);
            EXPECT_NEAR(bounds.min.y, testCase.min.y, 0.01f);
            EXPECT_NEAR(bounds.max.x, testCase.max.x, 0.01f);
            EXPECT_NEAR(bounds.max.y, testCase.max.y, 0.01f);
        }
    }
}

TEST_F(UiImageTest, SlicedCornersKeepTheirSizeWhateverTheRect) {
    UiImage& image = AddImage(UiSprite::RoundedRect);
    Ui::BuildFrame();
    const auto small = Quads(Ui::SpriteTextureId);
    // Three times the first size on both axes, so corners that scaled with the rect would show up
    // clearly.
    image.Owner().GetComponent<UiRect>()->SetSize(Vector2(600, 300));
    Ui::BuildFrame();
    const auto large = Quads(Ui::SpriteTextureId);
    ASSERT_EQ(small.size(), 9u);
    ASSERT_EQ(large.size(), 9u);
    // The top-left corner slice is the same size in both.
    EXPECT_EQ(small[0].max - small[0].min, large[0].max - large[0].min);
    // The slices come in rows of three, which makes index 4 the centre, the part that has to take
    // up the extra width.
    EXPECT_GT(large[4].max.x - large[4].min.x, small[4].max.x - small[4].min.x);
}

TEST_F(UiImageTest, SpritesHaveTheirShapes) {
    AddImage(UiSprite::Square);
    Ui::BuildFrame();
    const UiTexture* atlas = FindUiTexture(Ui::SpriteTextureId);
    ASSERT_NE(atlas, nullptr);
    // Four bytes for each texel, which the alpha lookup below relies on for its offsets.
    ASSERT_EQ(atlas->rgba.size(), static_cast<size_t>(atlas->width * atlas->height * 4));

    // Alpha of a sprite's texel at (u, v) in [0, 1] across the sprite, read through the uvs
    // of a quad drawn with it.
    auto alphaAt = [&](UiSprite sprite, float u, float v) {
        UseFreshRuntime();
        AddImage(sprite);
        Ui::BuildFrame();
        const UiDrawList& list = CurrentUiDrawList();
        // Vertices 0 and 2 are opposite corners of the first quad. This spans the whole sprite
        // only when the image is drawn as a single quad, so a nine-sliced sprite such as
        // RoundedRect cannot be probed this way.
        const Vector2 uvMin = list.vertices[0].uv;
        const Vector2 uvMax = list.vertices[2].uv;
        // Looked up again because the runtime was replaced after atlas was found.
        const UiTexture& texture = *FindUiTexture(Ui::SpriteTextureId);
        const Vector2 uv = uvMin + (uvMax - uvMin) * Vector2(u, v);
        // The cast rounds down to a texel, so u and v should stay below 1 or the lookup lands in
        // the texel beyond the sprite.
        const auto x = static_cast<size_t>(uv.x * static_cast<float>(texture.width));
        const auto y = static_cast<size_t>(uv.y * static_cast<float>(texture.height));
        // Rows follow one another, and alpha is the last of a texel's four bytes.
        return texture.rgba[(y * static_cast<size_t>(texture.width) + x) * 4 + 3];
    };
    struct Probe {
        UiSprite sprite;
        float u;
        float v;
        bool opaque;
    };
    // Points are picked well away from outlines, because the checks accept only 255 or 0 and a
    // softened edge would be neither. For the circle, (0.03, 0.03) lies about 0.66 from the
    // centre, outside a radius of 0.5.
    const Probe probes[] = {
        {UiSprite::Square, 0.01f, 0.01f, true},  {UiSprite::Circle, 0.5f, 0.5f, true},
        {UiSprite::Circle, 0.03f, 0.03f, false}, {UiSprite::Ring, 0.5f, 0.5f, false},
        {UiSprite::Ring, 0.5f, 0.05f, true},     {UiSprite::Close, 0.5f, 0.5f, true},
        {UiSprite::Close, 0.5f, 0.1f, false},    {UiSprite::Arrow, 0.5f, 0.1f, true},
        {UiSprite::Arrow, 0.1f, 0.9f, false},    {UiSprite::Star, 0.5f, 0.5f, true},
        {UiSprite::Lock, 0.5f, 0.7f, false},  // the keyhole
        {UiSprite::Lock, 0.25f, 0.8f, true},
    };
    for (const Probe& probe : probes) {
        // The name is found by the enum's value, so the list of names has to keep the enum's
        // order.
        SCOPED_TRACE(UiSpriteNames()[static_cast<size_t>(probe.sprite)]);
        const uint8_t alpha = alphaAt(probe.sprite, probe.u, probe.v);
        if (probe.opaque) {
            EXPECT_EQ(alpha, 255);
        } else {
            EXPECT_EQ(alpha, 0);
        }
    }
}

}  // namespace
