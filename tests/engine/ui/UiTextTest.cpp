// Text labels: one quad per visible glyph, the glyph atlas behind them, alignment, wrapping
// and shrinking to fit.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/UiText.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::Quad;
using ui_testing::UiTest;

namespace {

// Lays out a label, builds a frame and checks the glyph quads and atlas that come out, without
// comparing images. Most tests go from AddLabel through a setter to Glyphs, which rebuilds the
// frame, and then to Bounds or a quad count. AddLabel switches the window to 1080 x 1920 so that
// reference and window pixels agree; it has to run after UseFreshRuntime, which sets the half-size
// window again. Expected positions allow a few pixels, since ink does not fill its line box
// exactly.
class UiTextTest : public UiTest {
protected:
    // A label over window pixels (100, 100) to (500, 300), at scale 1.
    UiText& AddLabel(const std::string& value) {
        Ui::SetScreenSize(1080, 1920);
        SceneObject& canvas = AddCanvas("Canvas");
        UiText& text =
            AddBox(canvas, "Label", Vector2(100), Vector2(400, 200)).AddComponent<UiText>();
        text.SetText(value);
        return text;
    }
    static std::vector<Quad> Glyphs() {
        Ui::BuildFrame();
        return Quads(Ui::GlyphTextureId);
    }
    static Quad Bounds(const std::vector<Quad>& quads) {
        // Starts inside out so that the first quad replaces both corners; an empty list gives this
        // inverted box back.
        Quad bounds{Vector2(1e9f), Vector2(-1e9f), Vector4(0.0f), 0};
        for (const Quad& quad : quads) {
            bounds.min = glm::min(bounds.min, quad.min);
            bounds.max = glm::max(bounds.max, quad.max);
        }
        return bounds;
    }
};

TEST_F(UiTextTest, OneTexturedQuadPerVisibleGlyph) {
    struct Case {
        const char* text;
        bool bold;
        size_t quads;
    };
    // Spaces and line breaks add no quad: "Hi there" has eight characters but seven quads, and
    // bold must not draw letters twice. The space after each hex escape also ends it; a digit
    // there would be read as part of the escape.
    const Case cases[] = {
        {"Hi there", false, 7},
        {"Hi there", true, 7},
        {"\xE2\x82\xAC 5", false, 2},  // the euro sign is three bytes of UTF-8
        {"a\n\nb", false, 2},
        {"   ", false, 0},
        {"", false, 0},
        {"bad \xFF byte", false, 8},  // drawn as a replacement character
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        UseFreshRuntime();
        AddLabel(testCase.text).SetBold(testCase.bold);
        const auto glyphs = Glyphs();
        EXPECT_EQ(glyphs.size(), testCase.quads);
        for (const Quad& glyph : glyphs) {
            EXPECT_GT(glyph.max.x, glyph.min.x);
            EXPECT_GT(glyph.max.y, glyph.min.y);
        }
    }
}

TEST_F(UiTextTest, GlyphQuadsSampleInkedPixelsOfTheAtlas) {
    std::string everyPrintable;
    // Starts at '!' because a space has no ink to find. The loop ends with `letter` at 127, which
    // still fits a signed char.
    for (char letter = '!'; letter <= '~'; ++letter) {
        everyPrintable += letter;
    }
    struct Case {
        const char* name;
        std::string text;
        float fontSize;
    };
    const Case cases[] = {
        {"a short label", "Stack & Serve", 40.0f},
        // Big enough that the atlas has to grow while the frame is being built.
        {"every printable letter, large", everyPrintable, 150.0f},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UseFreshRuntime();
        AddLabel(testCase.text).SetFontSize(testCase.fontSize);
        Ui::BuildFrame();
        // Fetched after BuildFrame, because the atlas may have grown during it and the texture
        // coordinates have to match the final size.
        const UiDrawList& list = CurrentUiDrawList();
        const UiTexture* atlas = FindUiTexture(Ui::GlyphTextureId);
        ASSERT_NE(atlas, nullptr);
        ASSERT_EQ(atlas->rgba.size(), static_cast<size_t>(atlas->width * atlas->height * 4));
        ASSERT_FALSE(list.commands.empty());
        const Vector2 atlasSize(static_cast<float>(atlas->width),
                                static_cast<float>(atlas->height));
        // Four vertices make one glyph, with the first and third at opposite corners. Walking the
        // whole list works because the label is the only thing drawn.
        for (size_t first = 0; first < list.vertices.size(); first += 4) {
            const Vector2 uvMin = list.vertices[first].uv * atlasSize;
            const Vector2 uvMax = list.vertices[first + 2].uv * atlasSize;
            // The glyph's drawn size matches its patch of the atlas (no stretching at scale 1).
            const Vector2 drawn = list.vertices[first + 2].position - list.vertices[first].position;
            EXPECT_NEAR(drawn.x, uvMax.x - uvMin.x, 0.01f);
            EXPECT_NEAR(drawn.y, uvMax.y - uvMin.y, 0.01f);
            int inked = 0;
            for (auto y = static_cast<int>(uvMin.y); y < static_cast<int>(uvMax.y); ++y) {
                for (auto x = static_cast<int>(uvMin.x); x < static_cast<int>(uvMax.x); ++x) {
                    // Reads the alpha byte of an RGBA pixel: in an atlas 512 wide, pixel (3, 2)
                    // has it at (2 * 512 + 3) * 4 + 3 = 4111. The comparison adds 1 for each pixel
                    // more than half opaque.
                    inked += atlas->rgba[(static_cast<size_t>(y) * atlas->width + x) * 4 + 3] > 128;
                }
            }
            EXPECT_GT(inked, 0) << "glyph quad " << first / 4;
        }
    }
}

TEST_F(UiTextTest, AtlasVersionChangesOnlyWhenNewGlyphsAreAdded) {
    UiText& text = AddLabel("AB");
    Ui::BuildFrame();
    const uint64_t first = FindUiTexture(Ui::GlyphTextureId)->version;
    Ui::BuildFrame();
    EXPECT_EQ(FindUiTexture(Ui::GlyphTextureId)->version, first);
    // The same two letters in another order are already in the atlas, so only the quads change.
    text.SetText("BA");
    Ui::BuildFrame();
    EXPECT_EQ(FindUiTexture(Ui::GlyphTextureId)->version, first);

    text.SetText("ABC");
    Ui::BuildFrame();
    const uint64_t second = FindUiTexture(Ui::GlyphTextureId)->version;
    EXPECT_NE(second, first);
    text.SetFontSize(80.0f);  // the same letters at another size are new glyphs
    Ui::BuildFrame();
    EXPECT_NE(FindUiTexture(Ui::GlyphTextureId)->version, second);
}

TEST_F(UiTextTest, AlignmentPlacesTheLineInsideTheRect) {
    struct Case {
        UiTextAlignment alignment;
        const char* name;
    };
    const Case cases[] = {
        {UiTextAlignment::TopLeft, "top left"},
        {UiTextAlignment::MiddleCenter, "centre"},
        {UiTextAlignment::BottomRight, "bottom right"},
        {UiTextAlignment::MiddleRight, "right"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UseFreshRuntime();
        AddLabel("Hello").SetAlignment(testCase.alignment);
        const Quad bounds = Bounds(Glyphs());
        // Relies on the enum running row by row, three to a row: the remainder gives the column
        // and the quotient the row. A value of 5 means column 2, row 1: right edge, middle height.
        const auto alignment = static_cast<int>(testCase.alignment);
        const float ink = 6.0f;  // side bearings and the space between ink and line box
        switch (alignment % 3) {
            case 0:
                EXPECT_NEAR(bounds.min.x, 100.0f, ink);
                break;
            case 1:
                EXPECT_NEAR((bounds.min.x + bounds.max.x) * 0.5f, 300.0f, ink);
                break;
            default:
                EXPECT_NEAR(bounds.max.x, 500.0f, ink);
                break;
        }
        // A 40-pixel font: its ink sits within its line box of about 47 pixels.
        switch (alignment / 3) {
            case 0:
                EXPECT_GE(bounds.min.y, 100.0f);
                EXPECT_LE(bounds.max.y, 150.0f);
                break;
            case 1:
                // Looser than `ink` because "Hello" has nothing below the baseline, so its ink is
                // not centred in the line box.
                EXPECT_NEAR((bounds.min.y + bounds.max.y) * 0.5f, 200.0f, 12.0f);
                break;
            default:
                EXPECT_LE(bounds.max.y, 300.0f);
                EXPECT_GE(bounds.min.y, 250.0f);
                break;
        }
    }
}

TEST_F(UiTextTest, WrapBreaksAtSpacesToFitTheRectWidth) {
    const std::string sentence = "Serve the burgers before the customers leave the table";
    UiText& text = AddLabel(sentence);
    text.SetAlignment(UiTextAlignment::TopLeft);
    // The unwrapped line must overrun the rect first, or the fitting checks below would pass
    // without any wrapping or shrinking.
    const Quad oneLine = Bounds(Glyphs());
    EXPECT_GT(oneLine.max.x, 500.0f) << "without wrapping the line runs past the rect";

    text.SetWrap(true);
    const auto wrapped = Glyphs();
    // The sentence has nine words with 46 letters between them; the eight spaces draw nothing.
    EXPECT_EQ(wrapped.size(), 46u) << "every letter still drawn";
    EXPECT_LE(Bounds(wrapped).max.x, 500.0f);
    std::set<int> lineTops;
    for (const Quad& glyph : wrapped) {
        // Lines about 47 pixels apart land in different 40-pixel steps: bottoms at 140 and 187
        // give 3 and 4. Letters such as 'g' hang lower and may add a step, hence a minimum rather
        // than an exact count.
        lineTops.insert(static_cast<int>(glyph.max.y) / 40);  // bottoms of letters, by line
    }
    EXPECT_GE(lineTops.size(), 3u);

    // Wrapping goes off again so that shrinking alone has to bring the single line inside the
    // rect.
    text.SetWrap(false);
    text.SetShrinkToFit(true);
    const Quad shrunk = Bounds(Glyphs());
    EXPECT_LE(shrunk.max.x, 500.0f);
    EXPECT_GE(shrunk.min.x, 99.0f);
}

TEST_F(UiTextTest, OutlineAndShadowDrawBehindTheLetters) {
    UiText& text = AddLabel("Go");
    text.SetColor(Color(1, 1, 0, 1));
    text.SetOutline(2.0f, Color(0, 0, 0, 1));
    text.SetShadow(Vector2(3.0f, 3.0f), Color(0, 0, 0, 0.5f));
    const auto glyphs = Glyphs();
    // Each of the two letters is drawn as one shadow, eight outline copies and the letter itself,
    // 20 quads in all. The shadow comes first, so the outline covers it.
    ASSERT_EQ(glyphs.size(), 2u * (1 + 8 + 1));
    EXPECT_EQ(glyphs.back().color, Color(1, 1, 0, 1)) << "the letters come last, on top";
    EXPECT_EQ(glyphs.front().color, Color(0, 0, 0, 0.5f));
}

}  // namespace
