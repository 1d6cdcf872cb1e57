// Glyphs of DejaVu Sans rasterised with SDL_ttf on first use into one RGBA atlas (white with
// coverage in alpha). The atlas grows when full, and as a last resort starts over; either way
// earlier texture coordinates go stale, which TakeLayoutChanged reports. Private to engine/ui.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiDrawList.h"

namespace engine {

// One glyph of one face, in atlas pixels.
struct Glyph {
    int x = 0;  // top-left corner in the atlas
    int y = 0;
    int width = 0;  // 0 for glyphs without ink (spaces)
    int height = 0;
    int offsetX = 0;  // bitmap's top-left corner from the pen position on the baseline
    int offsetY = 0;  // y down: negative above the baseline
    int advance = 0;
};

struct FaceMetrics {
    int pixelSize = 0;
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below the baseline (positive)
    int lineSkip = 0;
};

class GlyphAtlas {
public:
    // Larger text reuses glyphs of this size, scaled up.
    static constexpr int MaxRasterSize = 160;  // pixels

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The face for the style at `pixelSize` [1, MaxRasterSize]; -1 (logged once) when the font
    // cannot be opened.
    int Face(bool bold, int pixelSize);
    const FaceMetrics& Metrics(int face) const;
    // The glyph, rasterised into the atlas on first use.
    Glyph GetGlyph(int face, char32_t codepoint);
    int Kerning(int face, char32_t previous, char32_t next);  // pixels, added to the advance

    // True once after the atlas grew or was cleared: coordinates handed out before are stale.
    bool TakeLayoutChanged();
    // Gives the texture a new version when glyphs were added since the last call.
    void Publish();
    const UiTexture& Texture() const { return texture; }

private:
    struct Font;
    bool Place(int width, int height, int& x, int& y);
    bool Grow();
    void Clear();

    std::vector<std::unique_ptr<Font>> faces;
    std::unordered_map<uint64_t, Glyph> glyphs;  // by face and codepoint
    UiTexture texture;
    int shelfX = 0;  // the packer fills shelves left to right, top to bottom
    int shelfY = 0;
    int shelfHeight = 0;
    bool pixelsChanged = false;
    bool layoutChanged = false;
    bool ttfReady = false;
    bool warnedNoFont = false;
};

}  // namespace engine
