// Turning the laid-out elements into quads: images (whole, nine-sliced, filled), text lines
// and the joystick.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/GlyphAtlas_local.h"
#include "engine/ui/SpriteAtlas_local.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiMesh_local.h"
#include "engine/ui/UiText.h"

namespace engine {

namespace {

// ---- Images ------------------------------------------------------------------------------

// The part of the rectangle `min`-`max` inside `clipMin`-`clipMax`, with its texture
// coordinates cut to match.
void AddClippedRect(UiMeshWriter& writer, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                    Vector2 clipMin, Vector2 clipMax, Color color) {
    const Vector2 low = glm::max(min, clipMin);
    const Vector2 high = glm::min(max, clipMax);
    // Nothing is left inside the clip. Leaving here also keeps the divisions below sound: past
    // this test `min`-`max` has a size above zero on both axes.
    if (high.x <= low.x || high.y <= low.y) {
        return;
    }
    const Vector2 span = max - min;
    // Cut positions as shares of the uncut rectangle. With x from 0 to 100 clipped at 25, the
    // share is 0.25, so texture coordinates 0.2 to 0.6 start at 0.3 and the picture is cropped,
    // not squeezed.
    const Vector2 fromLow = (low - min) / span;
    const Vector2 fromHigh = (high - min) / span;
    writer.AddRect(low, high, uvMin + (uvMax - uvMin) * fromLow, uvMin + (uvMax - uvMin) * fromHigh,
                   color, Ui::SpriteTextureId);
}

// Up to four quads, one per quarter turn, clockwise from twelve o'clock.
void AddRadialFill(UiMeshWriter& writer, const ScreenRect& rect, const SpriteFrame& frame,
                   float fill, Color color) {
    const Vector2 center = rect.Center();
    const Vector2 half = rect.size * 0.5f;
    const Vector2 uvCenter = (frame.uvMin + frame.uvMax) * 0.5f;
    const Vector2 uvHalf = (frame.uvMax - frame.uvMin) * 0.5f;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // How much of this quarter is filled: a fill of 0.625 gives 2.5 quarters, so the portions
        // are 1, 1, 0.5 and 0.
        const float portion = std::clamp(fill * 4.0f - static_cast<float>(quarter), 0.0f, 1.0f);
        if (portion <= 0.0f) {
            break;
        }
        // The first quarter in unit coordinates (x right, y up): from the top edge's middle
        // round the corner to the right edge's middle.
        const Vector2 start(0.0f, 1.0f);
        const Vector2 corner(1.0f, 1.0f);
        // Centre, start, corner, end. A full quarter uses these four points unchanged.
        std::array<Vector2, 4> points{Vector2(0.0f), start, corner, Vector2(1.0f, 0.0f)};
        const float angle = glm::radians(portion * 90.0f);
        if (portion < 1.0f) {
            // Up to 45 degrees the sweep's edge leaves through the top side, at (tan(angle), 1).
            // The last two points coincide there, so the quad shrinks to one triangle. At 30
            // degrees the point is about (0.58, 1).
            if (angle <= glm::radians(45.0f)) {
                const Vector2 edge(std::tan(angle), 1.0f);
                points[2] = edge;
                points[3] = edge;
            } else {
                // Past 45 degrees the edge leaves through the right side, so the corner stays and
                // the last point slides down: at 60 degrees it is about (1, 0.58).
                points[3] = Vector2(1.0f, 1.0f / std::tan(angle));
            }
        }
        std::array<Vector2, 4> corners;
        std::array<Vector2, 4> uvs;
        for (size_t index = 0; index < 4; ++index) {
            Vector2 unit = points[index];
            for (int turn = 0; turn < quarter; ++turn) {
                // (0, 1) goes to (1, 0), then (0, -1), then (-1, 0).
                unit = Vector2(unit.y, -unit.x);  // a quarter turn clockwise
            }
            // The y is negated because unit coordinates go up while window pixels go down. The
            // texture coordinates below use the same flip, which keeps picture and shape together.
            corners[index] = center + Vector2(unit.x * half.x, -unit.y * half.y);
            uvs[index] = uvCenter + Vector2(unit.x * uvHalf.x, -unit.y * uvHalf.y);
        }
        writer.AddQuad(corners, uvs, color, Ui::SpriteTextureId);
    }
}

// ---- Text --------------------------------------------------------------------------------

// Malformed bytes read as U+FFFD, so a bad string shows where it is broken.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        int extra = 0;
        char32_t codepoint = 0;
        if (lead < 0x80) {
            codepoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            codepoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            codepoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            codepoint = lead & 0x07;
        } else {
            // A continuation byte without a lead, or a byte of 0xF8 and above, which starts no
            // sequence.
            out.push_back(0xFFFD);
            ++at;
            continue;
        }
        bool valid = true;
        for (int index = 1; valid && index <= extra; ++index) {
            // The text ends in the middle of a sequence.
            if (at + static_cast<size_t>(index) >= text.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(index)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: for C3 A9 the lead gives 0x03, and (0x03 << 6)
            // | 0x29 is 0xE9.
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        if (!valid || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Steps over one byte, not the whole claimed sequence, so a good character right after
            // a broken lead is still read.
            ++at;
            continue;
        }
        // Other control characters have no glyph; SDL_ttf would draw them as boxes.
        if (codepoint >= 0x20 || codepoint == U'\n' || codepoint == U'\t') {
            out.push_back(codepoint);
        }
        // Skips the lead and its continuation bytes, also when the character was a control
        // character left out above.
        at += static_cast<size_t>(extra) + 1;
    }
}

// A run of decoded characters, as indices into the codepoint vector, so it is valid for that
// vector alone.
struct TextLine {
    size_t begin = 0;
    size_t end = 0;   // one past the last character drawn
    float width = 0;  // raster pixels
};

// One glyph's place in window pixels and in the atlas. The quads are built once per label and
// reused for the shadow, the outline and the text.
struct GlyphQuad {
    Vector2 min;
    Vector2 max;
    Vector2 uvMin;
    Vector2 uvMax;
};

bool IsSpace(char32_t codepoint) {
    return codepoint == U' ' || codepoint == U'\t';
}

// Kerning counts between neighbours inside the run, not before its first character. PlaceGlyphs
// advances by the same rule; if the two differed, centred and right-aligned lines would be off.
float MeasureRun(GlyphAtlas& atlas, int face, const std::vector<char32_t>& text, size_t begin,
                 size_t end) {
    float width = 0.0f;
    for (size_t index = begin; index < end; ++index) {
        if (index > begin) {
            width += static_cast<float>(atlas.Kerning(face, text[index - 1], text[index]));
        }
        width += static_cast<float>(atlas.GetGlyph(face, text[index]).advance);
    }
    return width;
}

// Lines at '\n', and at spaces when a line would pass `maxWidth` (raster pixels); a single
// word longer than the line is broken between characters.
void BreakLines(GlyphAtlas& atlas, int face, const std::vector<char32_t>& text, float maxWidth,
                std::vector<TextLine>& lines) {
    // Stands for no space found, since 0 is a valid index.
    constexpr size_t None = std::numeric_limits<size_t>::max();
    auto addLine = [&](size_t begin, size_t end) {
        // Trailing spaces are dropped before measuring, or they would push centred and
        // right-aligned lines to the left.
        while (end > begin && IsSpace(text[end - 1])) {
            --end;
        }
        lines.push_back({begin, end, MeasureRun(atlas, face, text, begin, end)});
    };
    lines.clear();
    size_t paragraph = 0;
    // One turn per paragraph. Even an empty text passes through once and yields one empty line,
    // which LineUp relies on when it subtracts 1 from the line count.
    while (true) {
        size_t hardEnd = paragraph;
        while (hardEnd < text.size() && text[hardEnd] != U'\n') {
            ++hardEnd;
        }
        size_t begin = paragraph;
        while (true) {
            size_t end = begin;
            size_t lastSpace = None;
            float width = 0.0f;
            while (end < hardEnd) {
                // The width with this character added. The test below lets a line's first
                // character through whatever its width, so each line takes at least one and the
                // loop ends.
                float wider = width + static_cast<float>(atlas.GetGlyph(face, text[end]).advance);
                if (end > begin) {
                    wider += static_cast<float>(atlas.Kerning(face, text[end - 1], text[end]));
                }
                // Spaces may hang past the edge: the line breaks at them anyway.
                if (end > begin && wider > maxWidth && !IsSpace(text[end])) {
                    break;
                }
                if (IsSpace(text[end])) {
                    lastSpace = end;
                }
                width = wider;
                ++end;
            }
            // The rest of the paragraph fits.
            if (end >= hardEnd) {
                addLine(begin, hardEnd);
                break;
            }
            // Breaks at the last space, or before the character that did not fit. With advances of
            // 10, no kerning and a limit of 40, "aa bb" stops at index 4; the space at 2 makes the
            // first line "aa" and the next begins at 3. A space at the very start does not count,
            // since breaking there would give an empty line.
            const bool atSpace = lastSpace != None && lastSpace > begin;
            addLine(begin, atSpace ? lastSpace : end);
            begin = atSpace ? lastSpace + 1 : end;
            while (begin < hardEnd && IsSpace(text[begin])) {
                ++begin;  // a wrapped line does not start with the spaces it broke at
            }
            // Only spaces were left, so they make no line of their own.
            if (begin >= hardEnd) {
                break;
            }
        }
        if (hardEnd >= text.size()) {
            break;
        }
        // Starts after the '\n'. A text that ends in one gets a last, empty line, which adds to
        // the block's height.
        paragraph = hardEnd + 1;
    }
}

// ---- Text placement ------------------------------------------------------------------------

// The text broken into lines at one raster size.
struct TextBlock {
    int face = -1;
    float quadScale = 1.0f;  // raster pixels to window pixels: above 1 past the largest raster
    std::vector<TextLine> lines;
    Vector2 size{0.0f};  // window pixels: the widest line, and the lines' height together
};

// Picks the face for `pixels` (window pixels per em), breaks the text into lines (at the
// rect's width when the label wraps) and measures the block; false when there is no font.
bool LineUp(GlyphAtlas& atlas, const UiText& text, const std::vector<char32_t>& codepoints,
            float pixels, float rectWidth, TextBlock& block) {
    // Rounded to a whole size for the atlas and held between 1 and its largest raster.
    const int raster =
        std::clamp(static_cast<int>(std::lround(pixels)), 1, GlyphAtlas::MaxRasterSize);
    block.face = atlas.Face(text.Bold(), raster);
    if (block.face < 0) {
        return false;
    }
    const auto maxRaster = static_cast<float>(GlyphAtlas::MaxRasterSize);
    // Past the largest raster the glyphs are stretched: at twice that size quadScale is 2, and a
    // line may then hold half the rect's width in raster pixels.
    block.quadScale = pixels > maxRaster ? pixels / maxRaster : 1.0f;
    // Without wrapping, or with no width to wrap to, the limit is infinite and only '\n' breaks
    // lines.
    const float maxWidth = text.Wrap() && rectWidth > 0.0f ? rectWidth / block.quadScale
                                                           : std::numeric_limits<float>::infinity();
    BreakLines(atlas, block.face, codepoints, maxWidth, block.lines);

    const FaceMetrics& metrics = atlas.Metrics(block.face);
    float widest = 0.0f;
    for (const TextLine& line : block.lines) {
        widest = std::max(widest, line.width);
    }
    // A line skip between neighbouring baselines, plus one ascent and descent. Three lines with
    // skip 50, ascent 38 and descent 10 are 2 * 50 + 48 = 148 high.
    const float height =
        static_cast<float>(block.lines.size() - 1) * static_cast<float>(metrics.lineSkip) +
        static_cast<float>(metrics.ascent + metrics.descent);
    block.size = Vector2(widest, height) * block.quadScale;
    return true;
}

// The whole-pixel font size at which a block of `blockSize` drawn at `pixels` fits `rectSize`
// (never below 1); `pixels` itself when it fits already.
float ShrunkToFit(Vector2 blockSize, Vector2 rectSize, float pixels) {
    // The tighter axis decides: a 200 x 50 block in a 150 x 100 rect gives 0.75, so 40 pixels
    // become 30. An axis that fits counts as 1, which also avoids dividing by an empty block's
    // zero size.
    const float fit = std::min(blockSize.x > rectSize.x ? rectSize.x / blockSize.x : 1.0f,
                               blockSize.y > rectSize.y ? rectSize.y / blockSize.y : 1.0f);
    // Rounded down, since rounding up could pass the rect again. Returning `pixels` untouched lets
    // DrawText see that no second line-up is needed.
    return fit < 1.0f ? std::max(1.0f, std::floor(pixels * fit)) : pixels;
}

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// Splits the combined alignment into its horizontal half; VerticalOf gives the other. The return
// after the switch covers values outside the enum.
HorizontalAlign HorizontalOf(UiTextAlignment alignment) {
    switch (alignment) {
        case UiTextAlignment::TopLeft:
        case UiTextAlignment::MiddleLeft:
        case UiTextAlignment::BottomLeft:
            return HorizontalAlign::Left;
        case UiTextAlignment::TopCenter:
        case UiTextAlignment::MiddleCenter:
        case UiTextAlignment::BottomCenter:
            return HorizontalAlign::Center;
        case UiTextAlignment::TopRight:
        case UiTextAlignment::MiddleRight:
        case UiTextAlignment::BottomRight:
            return HorizontalAlign::Right;
    }
    return HorizontalAlign::Center;
}

VerticalAlign VerticalOf(UiTextAlignment alignment) {
    switch (alignment) {
        case UiTextAlignment::TopLeft:
        case UiTextAlignment::TopCenter:
        case UiTextAlignment::TopRight:
            return VerticalAlign::Top;
        case UiTextAlignment::MiddleLeft:
        case UiTextAlignment::MiddleCenter:
        case UiTextAlignment::MiddleRight:
            return VerticalAlign::Middle;
        case UiTextAlignment::BottomLeft:
        case UiTextAlignment::BottomCenter:
        case UiTextAlignment::BottomRight:
            return VerticalAlign::Bottom;
    }
    return VerticalAlign::Middle;
}

// Where something `length` long starts inside the span [start, start + space).
float AlignedStart(float start, float space, float length, HorizontalAlign align) {
    switch (align) {
        case HorizontalAlign::Left:
            return start;
        case HorizontalAlign::Center:
            // With a length of 40 in a space of 100 starting at 10, this gives 40. Something
            // longer than the space makes the slack negative and sticks out equally on both sides.
            return start + (space - length) * 0.5f;
        case HorizontalAlign::Right:
            // Content that is too long sticks out at the start, keeping its end on the edge.
            return start + space - length;
    }
    return start;
}

float AlignedStart(float start, float space, float length, VerticalAlign align) {
    switch (align) {
        case VerticalAlign::Top:
            return start;
        case VerticalAlign::Middle:
            return start + (space - length) * 0.5f;
        case VerticalAlign::Bottom:
            return start + space - length;
    }
    return start;
}

// The glyphs of `block`, aligned inside `rect`, as quads in window pixels.
void PlaceGlyphs(GlyphAtlas& atlas, const TextBlock& block, const std::vector<char32_t>& codepoints,
                 const ScreenRect& rect, UiTextAlignment alignment, std::vector<GlyphQuad>& quads) {
    const FaceMetrics& metrics = atlas.Metrics(block.face);
    const float scale = block.quadScale;
    // The block is aligned vertically as a whole, while each line is aligned horizontally by its
    // own width.
    const float top =
        AlignedStart(rect.position.y, rect.size.y, block.size.y, VerticalOf(alignment));
    const bool snap = scale == 1.0f;  // whole pixels keep unscaled glyphs crisp
    // Glyph positions are in atlas texels; dividing by this turns them into texture coordinates
    // from 0 to 1.
    const Vector2 atlasSize(static_cast<float>(atlas.Texture().width),
                            static_cast<float>(atlas.Texture().height));
    quads.clear();
    for (size_t lineIndex = 0; lineIndex < block.lines.size(); ++lineIndex) {
        const TextLine& line = block.lines[lineIndex];
        float x =
            AlignedStart(rect.position.x, rect.size.x, line.width * scale, HorizontalOf(alignment));
        // The first baseline lies one ascent below the top. With top 100, ascent 38 and line skip
        // 50, the second line's is at 188.
        float baseline =
            top + (static_cast<float>(metrics.ascent) +
                   static_cast<float>(lineIndex) * static_cast<float>(metrics.lineSkip)) *
                      scale;
        if (snap) {
            // The line's origin is rounded, not each glyph, so the spacing stays as it was
            // measured.
            x = std::round(x);
            baseline = std::round(baseline);
        }
        for (size_t index = line.begin; index < line.end; ++index) {
            if (index > line.begin) {
                x += static_cast<float>(
                         atlas.Kerning(block.face, codepoints[index - 1], codepoints[index])) *
                     scale;
            }
            const Glyph glyph = atlas.GetGlyph(block.face, codepoints[index]);
            // A glyph without pixels, such as a space, gets no quad but still moves x on below.
            if (glyph.width > 0) {
                const Vector2 min(x + static_cast<float>(glyph.offsetX) * scale,
                                  baseline + static_cast<float>(glyph.offsetY) * scale);
                const Vector2 size(static_cast<float>(glyph.width),
                                   static_cast<float>(glyph.height));
                const Vector2 at(static_cast<float>(glyph.x), static_cast<float>(glyph.y));
                quads.push_back({min, min + size * scale, at / atlasSize, (at + size) / atlasSize});
            }
            x += static_cast<float>(glyph.advance) * scale;
        }
    }
}

// One copy of the glyphs, moved by `offset` (window pixels) and drawn in `color`.
void AddGlyphPass(UiMeshWriter& writer, const std::vector<GlyphQuad>& quads, Vector2 offset,
                  Color color) {
    for (const GlyphQuad& quad : quads) {
        writer.AddRect(quad.min + offset, quad.max + offset, quad.uvMin, quad.uvMax, color,
                       Ui::GlyphTextureId);
    }
}

// The drop shadow, then the outline (eight copies round the glyphs), then the text itself;
// shadow and outline fade with the text's own alpha.
void AddGlyphPasses(UiMeshWriter& writer, const std::vector<GlyphQuad>& quads, const UiText& text,
                    Color tint, float canvasScale) {
    const Color main = text.GetColor() * tint;
    // The text's alpha goes into the layers below it, but its colour does not. Text at alpha 0.5
    // under a white tint draws a shadow of alpha 0.5 at 0.25, and a red label keeps its black
    // outline.
    const Color underTint(tint.r, tint.g, tint.b, tint.a * main.a);
    const Vector2 shadow = text.ShadowOffset() * canvasScale;
    // With no offset the shadow would lie exactly behind the text, so the pass is skipped.
    if (shadow != Vector2(0.0f)) {
        AddGlyphPass(writer, quads, shadow, text.ShadowColor() * underTint);
    }
    const float outline = text.OutlineWidth() * canvasScale;
    if (outline > 0.0f) {
        // The copies sit 45 degrees apart on a circle whose radius is the outline width: for 3
        // pixels, at (3, 0), about (2.1, 2.1), (0, 3) and so on.
        for (int step = 0; step < 8; ++step) {
            const float angle = glm::radians(45.0f * static_cast<float>(step));
            AddGlyphPass(writer, quads, Vector2(std::cos(angle), std::sin(angle)) * outline,
                         text.OutlineColor() * underTint);
        }
    }
    // Drawn last, so the text covers the middle of its outline and shadow.
    AddGlyphPass(writer, quads, Vector2(0.0f), main);
}

}  // namespace

// Walks the nodes in stored order, so later ones land on top. A node's parts are a slice of the
// shared `parts` array, starting at firstPart, and `kind` has to match the component's real type
// because the casts below are unchecked.
void Ui::Emit(UiMeshWriter& writer) {
    for (const Node& node : nodes) {
        writer.SetTransform(node.visual);
        for (uint32_t at = node.firstPart; at < node.firstPart + node.partCount; ++at) {
            const Part& part = parts[at];
            switch (part.kind) {
                case Part::Kind::Image:
                    DrawImage(writer, node, *static_cast<const UiImage*>(part.component));
                    break;
                case Part::Kind::Text:
                    DrawText(writer, node, *static_cast<const UiText*>(part.component));
                    break;
                case Part::Kind::Joystick:
                    if (const auto& joystick =
                            *static_cast<const FloatingJoystick*>(part.component);
                        joystick.IsHeld()) {
                        writer.SetTransform(glm::mat3(1.0f));  // placed in window pixels
                        DrawJoystick(writer, joystick);
                        // Put back for the parts of this node that follow.
                        writer.SetTransform(node.visual);
                    }
                    break;
            }
        }
    }
}

void Ui::DrawImage(UiMeshWriter& writer, const Node& node, const UiImage& image) {
    const SpriteFrame& frame = Sprites().Frame(image.Sprite());
    const Color color = image.GetColor() * node.tint;
    ScreenRect rect = node.rect;
    if (image.PreserveAspect()) {
        // A 200 x 100 rect gives a side of 100, centred, so 50 pixels stay free on the left and on
        // the right.
        const float side = std::min(rect.size.x, rect.size.y);  // every sprite is square
        rect = {rect.Center() - Vector2(side * 0.5f), Vector2(side)};
    }
    const float fill = image.FillAmount();
    const UiFillMethod method = image.FillMethod();
    // An empty fill draws nothing. With UiFillMethod::None the amount is ignored.
    if (method != UiFillMethod::None && fill <= 0.0f) {
        return;
    }
    // A full ring takes the ordinary path below instead. A partial radial fill stretches the whole
    // sprite over the rect, without nine slices.
    if (method == UiFillMethod::Radial360 && fill < 1.0f) {
        AddRadialFill(writer, rect, frame, fill, color);
        return;
    }
    Vector2 clipMin = rect.position;
    Vector2 clipMax = rect.Max();
    if (method == UiFillMethod::Horizontal) {
        // A 200 pixel wide rect filled to 0.25 is cut 50 pixels from its left edge.
        clipMax.x = rect.position.x + rect.size.x * fill;
    } else if (method == UiFillMethod::Vertical) {
        // The y axis goes down, so filling from the bottom moves the top of the clip: at height
        // 100 and fill 0.3 the upper 70 pixels are cut.
        clipMin.y = rect.Max().y - rect.size.y * fill;
    }
    // A sprite without a border is stretched whole, as one quad.
    if (frame.border <= 0.0f) {
        AddClippedRect(writer, rect.position, rect.Max(), frame.uvMin, frame.uvMax, clipMin,
                       clipMax, color);
        return;
    }
    // Nine slices: the corners keep their drawn radius, shrunk together when the rect is too
    // small for them.
    float border = frame.border * image.CornerRadius() * node.canvasScale / frame.cornerTexels;
    // The border is scaled so that cornerTexels of it come out as the corner radius in window
    // pixels. Half the shorter side is the most it may take, or opposite corners would overlap: a
    // 100 x 30 rect turns a border of 24 into 15. The middle row then has no height, and
    // AddClippedRect drops it.
    border = std::clamp(border, 0.0f, std::min(rect.size.x, rect.size.y) * 0.5f);
    // The texture border stays the same share of the sprite even when the drawn one shrinks, so a
    // small corner is scaled down, not cut off.
    const float uvBorderX = (frame.uvMax.x - frame.uvMin.x) * frame.border / frame.texels;
    const float uvBorderY = (frame.uvMax.y - frame.uvMin.y) * frame.border / frame.texels;
    // Four cut lines per axis bound three spans; the corners take the outer ones and the middle
    // stretches.
    const float xs[4] = {rect.position.x, rect.position.x + border, rect.Max().x - border,
                         rect.Max().x};
    const float ys[4] = {rect.position.y, rect.position.y + border, rect.Max().y - border,
                         rect.Max().y};
    const float us[4] = {frame.uvMin.x, frame.uvMin.x + uvBorderX, frame.uvMax.x - uvBorderX,
                         frame.uvMax.x};
    const float vs[4] = {frame.uvMin.y, frame.uvMin.y + uvBorderY, frame.uvMax.y - uvBorderY,
                         frame.uvMax.y};
    // The clip is applied slice by slice, so a half-full bar keeps its rounded start and is cut
    // straight where the fill ends.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            AddClippedRect(writer, Vector2(xs[column], ys[row]),
                           Vector2(xs[column + 1], ys[row + 1]), Vector2(us[column], vs[row]),
                           Vector2(us[column + 1], vs[row + 1]), clipMin, clipMax, color);
        }
    }
}

void Ui::DrawText(UiMeshWriter& writer, const Node& node, const UiText& text) {
    if (text.Text().empty()) {
        return;
    }
    const float pixels = text.FontSize() * node.canvasScale;  // window pixels per em
    // Written as a negation so that NaN, which fails any comparison, returns here too.
    if (!(pixels >= 1.0f)) {
        return;  // too small to read (or a nonsense size): draw nothing
    }
    GlyphAtlas& atlas = Glyphs();
    std::vector<char32_t> codepoints;
    DecodeUtf8(text.Text(), codepoints);
    TextBlock block;
    if (!LineUp(atlas, text, codepoints, pixels, node.rect.size.x, block)) {
        return;
    }
    if (text.ShrinkToFit()) {
        // Lines are broken again at the smaller size, not just scaled, because a wrapped label may
        // now fit more words on a line. The second call replaces the face, lines and size in
        // `block`, so the placement below works with one consistent set.
        const float fitted = ShrunkToFit(block.size, node.rect.size, pixels);
        if (fitted != pixels && !LineUp(atlas, text, codepoints, fitted, node.rect.size.x, block)) {
            return;
        }
    }
    std::vector<GlyphQuad> quads;
    PlaceGlyphs(atlas, block, codepoints, node.rect, text.Alignment(), quads);
    AddGlyphPasses(writer, quads, text, node.tint, node.canvasScale);
}

void Ui::DrawJoystick(UiMeshWriter& writer, const FloatingJoystick& joystick) {
    const SpriteFrame& ring = Sprites().Frame(UiSprite::JoystickRing);
    const SpriteFrame& knob = Sprites().Frame(UiSprite::JoystickKnob);
    // Half the drawn size, in window pixels, measured from the centre.
    const Vector2 ringHalf(joystick.radius * joystick.scale);
    const Vector2 knobHalf(joystick.knobRadius * joystick.scale);
    // The ring goes first so that the knob lies over it. Both use the sprite texture, so
    // UiMeshWriter can merge them into one command. The colours are the joystick's own: the node's
    // tint is not applied.
    writer.AddRect(joystick.center - ringHalf, joystick.center + ringHalf, ring.uvMin, ring.uvMax,
                   joystick.ringColor, SpriteTextureId);
    writer.AddRect(joystick.knob - knobHalf, joystick.knob + knobHalf, knob.uvMin, knob.uvMax,
                   joystick.knobColor, SpriteTextureId);
}

}  // namespace engine
