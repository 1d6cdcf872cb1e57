// The procedural sprites: each is a stack of layers, a layer being a signed distance (in
// sprite units, 1 = half the sprite's width, negative inside) with a grey level and an
// opacity. Coverage comes from the distance at each texel, which gives smooth edges.
#include "engine/ui/SpriteAtlas_local.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/ui/Ui.h"
#include "engine/ui/UiMesh_local.h"

namespace engine {

namespace {

// The cells follow from these sizes: 192 + 2 * 4 gives 200 texels a cell, and 1024 / 200 rounds
// down to 5 cells a row, so the atlas holds 25 cells and leaves 24 texels free at the right and
// bottom.
constexpr int AtlasSize = 1024;    // pixels, square
constexpr int SpriteTexels = 192;  // a sprite's drawn square
constexpr int CellPadding = 4;     // clear texels around it
constexpr int CellSize = SpriteTexels + 2 * CellPadding;
constexpr int CellsPerRow = AtlasSize / CellSize;
// Half a sprite's width, 96 texels, is one sprite unit. Multiplying a distance by it gives texels,
// which the edge smoothing in PaintCell needs.
constexpr float TexelsPerUnit = SpriteTexels * 0.5f;

// ---- Signed distances, p in sprite units with y down -------------------------------------

float Circle(Vector2 p, Vector2 center, float radius) {
    return glm::length(p - center) - radius;
}

// The distance to the circle line, folded by abs so both sides count alike, then widened. Radius
// 0.86 with half thickness 0.12 fills from 0.74 to 0.98.
float Annulus(Vector2 p, Vector2 center, float radius, float halfThickness) {
    return std::abs(glm::length(p - center) - radius) - halfThickness;
}

// `half` includes the rounded corners: the box is shrunk by the radius, measured, then grown back.
// The length term counts outside the shrunk box and the min term inside it. With half 0.99 and
// radius 0.5, the point (0.99, 0) gives q = (0.5, -0.49), a length of 0.5, and so a distance of 0,
// exactly on the edge.
float Box(Vector2 p, Vector2 center, Vector2 half, float cornerRadius) {
    const Vector2 q = glm::abs(p - center) - half + cornerRadius;
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) -
           cornerRadius;
}

// A line with round ends, reaching `radius` beyond both points. `a` and `b` must differ, or the
// division by the squared length is 0 / 0.
float Segment(Vector2 p, Vector2 a, Vector2 b, float radius) {
    const Vector2 pa = p - a;
    const Vector2 ba = b - a;
    const float along = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * along) - radius;
}

// Any simple polygon, either winding.
float Polygon(Vector2 p, const std::vector<Vector2>& points) {
    // Squared distances are compared in the loop, so one square root at the end is enough. The
    // list must not be empty, and neighbouring points must differ, as each edge's squared length
    // is a divisor.
    float nearest = glm::dot(p - points[0], p - points[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i, ++i) {
        const Vector2 edge = points[j] - points[i];
        const Vector2 toPoint = p - points[i];
        const Vector2 offset =
            toPoint - edge * std::clamp(glm::dot(toPoint, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
        nearest = std::min(nearest, glm::dot(offset, offset));
        // Counts the edges crossed by a ray going right from p; each crossing flips the sign, so
        // an odd count ends negative, inside. One comparison includes equality and the other
        // doesn't, so a corner shared by two edges isn't counted twice, and a level edge never
        // flips the sign.
        const bool above = p.y >= points[i].y;
        const bool below = p.y < points[j].y;
        const bool left = edge.x * toPoint.y > edge.y * toPoint.x;
        if ((above && below && left) || (!above && !below && !left)) {
            sign = -sign;
        }
    }
    return sign * std::sqrt(nearest);
}

// Parts that should look like one shape have to overlap. Where they only touch, both distances are
// 0 and the seam gets half coverage, a visible line.
float Union(float a, float b) {
    return std::min(a, b);
}
// Inside `cut` its distance is negative, so negating it makes the result positive there, which is
// outside.
float Subtract(float from, float cut) {
    return std::max(from, -cut);
}

// ---- The sprites -------------------------------------------------------------------------

struct Layer {
    std::function<float(Vector2)> distance;
    float grey = 1.0f;
    float opacity = 1.0f;
};

// Ten corners 36 degrees apart, starting straight up, with the radius alternating between tip and
// notch. The top tip is at -0.98 and the lowest tips at 0.98 * sin 54 = 0.79, so the shift of
// 0.095 leaves about 0.89 above and below the centre.
std::vector<Vector2> StarPoints() {
    std::vector<Vector2> points;
    for (int index = 0; index < 10; ++index) {
        const float angle = glm::radians(-90.0f + 36.0f * static_cast<float>(index));
        const float radius = index % 2 == 0 ? 0.98f : 0.42f;
        // Moved down so the star's box is centred (its lower points sit higher than its top).
        points.emplace_back(std::cos(angle) * radius, std::sin(angle) * radius + 0.095f);
    }
    return points;
}

// The shoulders are a circle cut flat 0.9 below `at`. They begin at 0.06 and the head ends at
// -0.16, so a gap of 0.22 keeps the two apart.
float Person(Vector2 p, Vector2 at) {
    const float head = Circle(p, at + Vector2(0.0f, -0.42f), 0.26f);
    const float shoulders =
        std::max(Circle(p, at + Vector2(0.0f, 0.62f), 0.56f), p.y - at.y - 0.9f);
    return Union(head, shoulders);
}

// Shapes have to stay within -1 to 1, the part of the cell that the sprite's frame shows. The
// distances run once for each texel of a cell, 40000 times a layer.
std::vector<Layer> LayersOf(UiSprite sprite) {
    switch (sprite) {
        case UiSprite::Square:
            // A constant far inside, so the padding is filled too and filtering at the frame's
            // edge doesn't fade it.
            return {{[](Vector2) { return -10.0f; }}};
        case UiSprite::RoundedRect:
            // The corner radius 0.5 is repeated in the constructor, which derives the nine-slice
            // border from it; change both together.
            return {{[](Vector2 p) { return Box(p, {}, {0.99f, 0.99f}, 0.5f); }}};
        case UiSprite::Circle:
            return {{[](Vector2 p) { return Circle(p, {}, 0.98f); }}};
        case UiSprite::Ring:
            return {{[](Vector2 p) { return Annulus(p, {}, 0.86f, 0.12f); }}};
        case UiSprite::JoystickRing:
            // The faint disc reaches 0.88 and the ring starts at 0.86, so no gap shows between
            // them.
            return {{[](Vector2 p) { return Circle(p, {}, 0.88f); }, 1.0f, 0.3f},
                    {[](Vector2 p) { return Annulus(p, {}, 0.92f, 0.06f); }}};
        case UiSprite::JoystickKnob:
            // The white disc sits 0.06 higher than the grey one, which leaves a rim of 0.14 at the
            // top and 0.26 at the bottom, like shading.
            return {{[](Vector2 p) { return Circle(p, {}, 0.98f); }, 0.82f}, {[](Vector2 p) {
                        return Circle(p, {0.0f, -0.06f}, 0.78f);
                    }}};
        case UiSprite::Arrow:
            return {{[](Vector2 p) {
                // The head ends at -0.05 and the shaft starts at -0.1, an overlap that hides the
                // seam.
                return Union(Polygon(p, {{0.0f, -0.95f}, {0.8f, -0.05f}, {-0.8f, -0.05f}}),
                             Box(p, {0.0f, 0.42f}, {0.3f, 0.52f}, 0.06f));
            }}};
        case UiSprite::Coin:
            return {{[](Vector2 p) { return Circle(p, {}, 0.98f); }, 0.78f},
                    {[](Vector2 p) { return Circle(p, {}, 0.8f); }},
                    {[](Vector2 p) { return Annulus(p, {}, 0.6f, 0.05f); }, 0.78f}};
        case UiSprite::Banknote:
            return {{[](Vector2 p) {
                        return Box(p, {}, {0.98f, 0.56f}, 0.12f);
                    }},
                    {[](Vector2 p) {
                         // The abs turns the filled box into its outline, 0.07 wide, centred on
                         // the box's edge.
                         return std::abs(Box(p, {}, {0.8f, 0.4f}, 0.08f)) - 0.035f;
                     },
                     0.72f},
                    {[](Vector2 p) { return Circle(p, {}, 0.24f); }, 0.72f}};
        case UiSprite::Star:
            // The corners are worked out once and kept in the lambda, not rebuilt for each texel.
            return {{[points = StarPoints()](Vector2 p) { return Polygon(p, points); }}};
        case UiSprite::Lock:
            return {{[](Vector2 p) {
                const float body = Box(p, {0.0f, 0.32f}, {0.72f, 0.56f}, 0.16f);
                const float keyhole = Union(Circle(p, {0.0f, 0.22f}, 0.14f),
                                            Box(p, {0.0f, 0.42f}, {0.06f, 0.18f}, 0.03f));
                // Only the half of the ring above -0.22 is kept. The legs carry on from its ends
                // with the same thickness and run down into the body, whose top is at -0.24.
                const float arch = std::max(Annulus(p, {0.0f, -0.22f}, 0.44f, 0.12f), p.y + 0.22f);
                const float legs = Union(Segment(p, {-0.44f, -0.22f}, {-0.44f, 0.0f}, 0.12f),
                                         Segment(p, {0.44f, -0.22f}, {0.44f, 0.0f}, 0.12f));
                // The keyhole is cut before the shackle is joined, so it can only take from the
                // body.
                return Union(Subtract(body, keyhole), Union(arch, legs));
            }}};
        case UiSprite::Speed:
            return {{[](Vector2 p) {
                return Polygon(p, {{0.28f, -0.98f},
                                   {-0.6f, 0.12f},
                                   {-0.06f, 0.12f},
                                   {-0.3f, 0.98f},
                                   {0.6f, -0.14f},
                                   {0.06f, -0.14f}});
            }}};
        case UiSprite::Capacity:
            return {{[](Vector2 p) {
                return Union(Box(p, {0.0f, -0.56f}, {0.62f, 0.17f}, 0.08f),
                             Union(Box(p, {0.0f, 0.0f}, {0.74f, 0.17f}, 0.08f),
                                   Box(p, {0.0f, 0.56f}, {0.86f, 0.17f}, 0.08f)));
            }}};
        case UiSprite::People:
            return {{[](Vector2 p) {
                         // The figure behind is fainter. Both are white, so opacity alone tells
                         // them apart where they overlap.
                         return Person(p, {0.32f, -0.1f});
                     },
                     0.7f},
                    {[](Vector2 p) {
                        return Person(p, {-0.22f, 0.05f});
                    }}};
        case UiSprite::Profit:
            return {{[](Vector2 p) {
                // The three bars share a bottom at 0.9: 0.65 + 0.25, 0.45 + 0.45 and 0.2 + 0.7.
                return Union(Box(p, {-0.6f, 0.65f}, {0.2f, 0.25f}, 0.05f),
                             Union(Box(p, {0.0f, 0.45f}, {0.2f, 0.45f}, 0.05f),
                                   Box(p, {0.6f, 0.2f}, {0.2f, 0.7f}, 0.05f)));
            }}};
        case UiSprite::Close:
            return {{[](Vector2 p) {
                return Union(Segment(p, {-0.68f, -0.68f}, {0.68f, 0.68f}, 0.16f),
                             Segment(p, {0.68f, -0.68f}, {-0.68f, 0.68f}, 0.16f));
            }}};
        case UiSprite::Plus:
            return {{[](Vector2 p) {
                return Union(Segment(p, {0.0f, -0.75f}, {0.0f, 0.75f}, 0.17f),
                             Segment(p, {-0.75f, 0.0f}, {0.75f, 0.0f}, 0.17f));
            }}};
        case UiSprite::Check:
            return {{[](Vector2 p) {
                // Both strokes meet at one point, and their round ends make a round joint there.
                return Union(Segment(p, {-0.72f, 0.02f}, {-0.22f, 0.52f}, 0.16f),
                             Segment(p, {-0.22f, 0.52f}, {0.74f, -0.56f}, 0.16f));
            }}};
        case UiSprite::MusicNote:  // two beamed quavers
            return {{[](Vector2 p) {
                const float heads =
                    Union(Circle(p, {-0.47f, 0.58f}, 0.25f), Circle(p, {0.46f, 0.42f}, 0.25f));
                const float stems = Union(Segment(p, {-0.26f, 0.56f}, {-0.26f, -0.5f}, 0.07f),
                                          Segment(p, {0.67f, 0.4f}, {0.67f, -0.72f}, 0.07f));
                // The beam runs from -0.33 to 0.74, the outer sides of the two stems, so it ends
                // flush with them.
                const float beam = Polygon(
                    p, {{-0.33f, -0.48f}, {0.74f, -0.8f}, {0.74f, -0.52f}, {-0.33f, -0.2f}});
                return Union(heads, Union(stems, beam));
            }}};
        case UiSprite::Speaker:  // a cone with two sound waves
            return {{[](Vector2 p) {
                const float cone = Union(
                    Box(p, {-0.62f, 0.0f}, {0.18f, 0.26f}, 0.05f),
                    Polygon(p,
                            {{-0.5f, -0.26f}, {-0.08f, -0.66f}, {-0.08f, 0.66f}, {-0.5f, 0.26f}}));
                // Arcs kept to a wedge opening to the right of the cone.
                const float wedge = std::abs(p.y) - (p.x - 0.02f) * 1.2f;
                const float waves = std::max(Union(Annulus(p, {-0.02f, 0.0f}, 0.42f, 0.08f),
                                                   Annulus(p, {-0.02f, 0.0f}, 0.78f, 0.08f)),
                                             wedge);
                return Union(cone, waves);
            }}};
    }
    // A value outside the cases has no layers, and PaintCell then leaves its cell clear.
    return {};
}

// Paints `layers` over the cell whose top-left corner (padding included) is at `cellX, cellY`.
void PaintCell(std::vector<uint8_t>& rgba, int cellX, int cellY, const std::vector<Layer>& layers) {
    for (int y = 0; y < CellSize; ++y) {
        for (int x = 0; x < CellSize; ++x) {
            // Samples at the texel's centre, with the cell's middle as origin. Column 4, the first
            // after the padding, gives (4.5 - 100) / 96 = -0.995; the padding lies beyond -1 and
            // 1.
            const Vector2 p((static_cast<float>(x) + 0.5f - CellSize * 0.5f) / TexelsPerUnit,
                            (static_cast<float>(y) + 0.5f - CellSize * 0.5f) / TexelsPerUnit);
            float grey = 1.0f;
            float alpha = 0.0f;
            for (const Layer& layer : layers) {
                // The edge is a ramp one texel wide: distance 0 gives 0.5, and half a texel
                // further in or out gives 1 or 0.
                const float coverage =
                    std::clamp(0.5f - layer.distance(p) * TexelsPerUnit, 0.0f, 1.0f) *
                    layer.opacity;
                // Blends the layer over those below, keeping grey unmultiplied by alpha. White at
                // coverage 0.5 over opaque grey 0.78 gives alpha 1 and grey 0.89. The check avoids
                // dividing by 0 where nothing is drawn yet.
                const float combined = coverage + alpha * (1.0f - coverage);
                if (combined > 0.0f) {
                    grey = (layer.grey * coverage + grey * alpha * (1.0f - coverage)) / combined;
                }
                alpha = combined;
            }
            // There is no bounds check, so the whole cell has to lie inside the atlas.
            uint8_t* texel =
                rgba.data() +
                (static_cast<size_t>(cellY + y) * AtlasSize + static_cast<size_t>(cellX + x)) * 4;
            // Clear texels stay white, so filtering at an edge never darkens it.
            const auto level =
                static_cast<uint8_t>(std::lround((alpha > 0.0f ? grey : 1.0f) * 255.0f));
            texel[0] = level;
            texel[1] = level;
            texel[2] = level;
            texel[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    }
}

}  // namespace

const SpriteAtlas& SpriteAtlas::Shared() {
    // The language makes this run once even when threads race. The first caller waits while every
    // sprite is painted.
    static const SpriteAtlas atlas;
    return atlas;
}

SpriteAtlas::SpriteAtlas() {
    texture.id = Ui::SpriteTextureId;
    texture.width = AtlasSize;
    texture.height = AtlasSize;
    // White everywhere with alpha 0, so the strips outside the cells match the clear texels inside
    // them.
    texture.rgba.assign(static_cast<size_t>(AtlasSize) * AtlasSize * 4, 255);
    for (size_t index = 3; index < texture.rgba.size(); index += 4) {
        texture.rgba[index] = 0;
    }
    static_assert(static_cast<size_t>(CellsPerRow) * CellsPerRow >= UiSpriteCount,
                  "every sprite needs a cell");
    for (size_t index = 0; index < frames.size(); ++index) {
        const auto sprite = static_cast<UiSprite>(index);
        // Cells fill row by row in enum order, the order Frame() indexes by. Index 7 is column 2
        // of row 1, so its corner is at (400, 200).
        const int cellX = static_cast<int>(index % CellsPerRow) * CellSize;
        const int cellY = static_cast<int>(index / CellsPerRow) * CellSize;
        PaintCell(texture.rgba, cellX, cellY, LayersOf(sprite));
        SpriteFrame& frame = frames[index];
        const Vector2 origin(static_cast<float>(cellX + CellPadding),
                             static_cast<float>(cellY + CellPadding));
        // The frame leaves the padding out, so filtering at its edge reads the sprite's own margin
        // and not its neighbour. The first sprite spans 4 / 1024 to 196 / 1024.
        frame.uvMin = origin / static_cast<float>(AtlasSize);
        frame.uvMax = (origin + static_cast<float>(SpriteTexels)) / static_cast<float>(AtlasSize);
        frame.texels = SpriteTexels;
        if (sprite == UiSprite::RoundedRect) {
            // That is 48 texels, and the border below becomes 56.
            frame.cornerTexels = 0.5f * TexelsPerUnit;  // the radius drawn above
            frame.border = frame.cornerTexels + 8.0f;   // the whole curve and its soft edge
        }
    }
    // Taken last, once the pixels are final; they don't change afterwards.
    texture.version = NextUiTextureVersion();
}

}  // namespace engine
