// Glyph rasterising with SDL_ttf and the shelf packing of the glyph atlas.
#include "engine/ui/GlyphAtlas_local.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiMesh_local.h"

namespace engine {

namespace {
// Turns characters into white pixels with alpha in one shared texture and remembers where each one
// sits. A caller gets an index from Face and passes it to Metrics, Kerning and GetGlyph; GetGlyph
// rasterises on first use and packs the ink through Place, growing or emptying the atlas when it
// is full. Two flags carry the news out: TakeLayoutChanged tells that earlier positions or the
// atlas size no longer hold, and Publish gives changed pixels a new texture version.
constexpr const char* RegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int FirstAtlasSize = 512;  // pixels, square
constexpr int LastAtlasSize = 2048;
constexpr int Padding = 1;  // clear pixels around each glyph, so filtering never bleeds

// Transparent white: filtering at a glyph's edge then blends towards white, not black.
std::vector<uint8_t> ClearPixels(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    for (size_t index = 3; index < pixels.size(); index += 4) {
        pixels[index] = 0;
    }
    return pixels;
}
}  // namespace

// Owns its TTF_Font and closes it on destruction, so every record must go before TTF_Quit.
struct GlyphAtlas::Font {
    TTF_Font* font = nullptr;
    bool bold = false;
    FaceMetrics metrics;
    ~Font() {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
};

GlyphAtlas::GlyphAtlas() {
    texture.id = Ui::GlyphTextureId;
    texture.width = FirstAtlasSize;
    texture.height = FirstAtlasSize;
    texture.rgba = ClearPixels(FirstAtlasSize, FirstAtlasSize);
    texture.version = NextUiTextureVersion();
    if (TTF_Init() != 0) {
        Log::Error(std::string("Interface text: SDL_ttf failed to start (") + TTF_GetError() +
                   "); labels will not be drawn.");
        return;
    }
    // Set only after a successful start: Face opens no font without it, and the destructor then
    // skips TTF_Quit.
    ttfReady = true;
}

GlyphAtlas::~GlyphAtlas() {
    faces.clear();  // fonts close before the library does
    if (ttfReady) {
        TTF_Quit();
    }
}

int GlyphAtlas::Face(bool bold, int pixelSize) {
    // Clamped before the lookup, so every size above MaxRasterSize shares one face. Faces are
    // appended and kept until destruction, so a returned index stays good.
    pixelSize = std::clamp(pixelSize, 1, MaxRasterSize);
    for (size_t index = 0; index < faces.size(); ++index) {
        if (faces[index]->bold == bold && faces[index]->metrics.pixelSize == pixelSize) {
            return static_cast<int>(index);
        }
    }
    // One failed open stops all later attempts, which keeps the error to a single log line; faces
    // already open are still found above.
    if (!ttfReady || warnedNoFont) {
        return -1;
    }
    const char* path = bold ? BoldFontPath : RegularFontPath;
    TTF_Font* opened = TTF_OpenFont(path, pixelSize);
    if (opened == nullptr) {
        warnedNoFont = true;
        Log::Error(std::string("Interface text: cannot open the font '") + path + "' (" +
                   TTF_GetError() +
                   "); labels will not be drawn. Install fonts-dejavu-core (tools/setup).");
        return -1;
    }
    auto face = std::make_unique<Font>();
    face->font = opened;
    face->bold = bold;
    face->metrics.pixelSize = pixelSize;
    face->metrics.ascent = TTF_FontAscent(opened);
    // SDL_ttf gives the descent as a negative number; -5 becomes 5 pixels below the baseline.
    face->metrics.descent = -TTF_FontDescent(opened);
    face->metrics.lineSkip = TTF_FontLineSkip(opened);
    faces.push_back(std::move(face));
    return static_cast<int>(faces.size()) - 1;
}

const FaceMetrics& GlyphAtlas::Metrics(int face) const {
    // Not range-checked: the index must come from Face and must not be its -1.
    return faces[static_cast<size_t>(face)]->metrics;
}

int GlyphAtlas::Kerning(int face, char32_t previous, char32_t next) {
    return TTF_GetFontKerningSizeGlyphs32(faces[static_cast<size_t>(face)]->font, previous, next);
}

Glyph GlyphAtlas::GetGlyph(int face, char32_t codepoint) {
    // The face fills the upper 32 bits and the codepoint the lower, so one letter in two sizes has
    // two entries.
    const uint64_t key = (static_cast<uint64_t>(face) << 32) | codepoint;
    if (auto found = glyphs.find(key); found != glyphs.end()) {
        return found->second;
    }
    Font& font = *faces[static_cast<size_t>(face)];
    Glyph glyph;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    if (TTF_GlyphMetrics32(font.font, codepoint, &minX, &maxX, &minY, &maxY, &glyph.advance) != 0) {
        glyph.advance = 0;  // no such glyph at all: nothing to draw, no room taken
        glyphs.emplace(key, glyph);
        return glyph;
    }
    SDL_Surface* rendered = nullptr;
    if (maxX > minX && maxY > minY) {
        rendered = TTF_RenderGlyph32_Blended(font.font, codepoint, SDL_Color{255, 255, 255, 255});
    }
    // RGBA32 means R, G, B, A in byte order on any platform, which puts alpha at byte 3, where
    // alphaAt reads it.
    SDL_Surface* converted = rendered != nullptr
                                 ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0)
                                 : nullptr;
    if (rendered != nullptr) {
        SDL_FreeSurface(rendered);
    }
    if (converted == nullptr || SDL_LockSurface(converted) != 0) {
        if (converted != nullptr) {
            SDL_FreeSurface(converted);
        }
        glyphs.emplace(key, glyph);  // a space, or a glyph SDL_ttf cannot draw: advance only
        return glyph;
    }
    // The ink's bounding box inside the rendered surface.
    const auto* pixels = static_cast<const uint8_t*>(converted->pixels);
    // Steps rows by pitch, since a surface's rows may be padded beyond width * 4.
    auto alphaAt = [&](int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(converted->pitch) +
                      static_cast<size_t>(x) * 4 + 3];
    };
    // Starts inside out, so a surface without ink fails the test below and keeps only its advance.
    int left = converted->w;
    int top = converted->h;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < converted->h; ++y) {
        for (int x = 0; x < converted->w; ++x) {
            if (alphaAt(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right >= left && bottom >= top) {
        const int width = right - left + 1;
        const int height = bottom - top + 1;
        int atX = 0;
        int atY = 0;
        bool placed = Place(width, height, atX, atY);
        // From 512 this runs at most twice, through 1024 to 2048.
        while (!placed && Grow()) {
            placed = Place(width, height, atX, atY);
        }
        if (!placed) {
            // Earlier positions go stale here, which callers learn from TakeLayoutChanged. A glyph
            // too big even for the empty atlas is stored with its advance only.
            Clear();
            placed = Place(width, height, atX, atY);
        }
        if (placed) {
            for (int y = 0; y < height; ++y) {
                uint8_t* row = texture.rgba.data() +
                               (static_cast<size_t>(atY + y) * static_cast<size_t>(texture.width) +
                                static_cast<size_t>(atX)) *
                                   4;
                for (int x = 0; x < width; ++x) {
                    row[x * 4 + 0] = 255;
                    row[x * 4 + 1] = 255;
                    row[x * 4 + 2] = 255;
                    row[x * 4 + 3] = alphaAt(left + x, top + y);
                }
            }
            glyph.x = atX;
            glyph.y = atY;
            glyph.width = width;
            glyph.height = height;
            // SDL_ttf puts the pen at the surface's left edge (or further right by a negative
            // left bearing) and the baseline one ascent below its top.
            glyph.offsetX = std::min(0, minX) + left;
            // With an ascent of 20 and ink from row 5 this is -15: the ink starts 15 pixels above
            // the baseline, y running down.
            glyph.offsetY = top - font.metrics.ascent;
            pixelsChanged = true;
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    // Stored last, because Clear above would have wiped an earlier entry.
    glyphs.emplace(key, glyph);
    return glyph;
}

// Fills shelves left to right, each as tall as its tallest glyph. A 10 x 14 glyph takes 12 x 16;
// at shelfX 24 its ink starts at x 25 and the next span at 36.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    const int spanX = width + 2 * Padding;
    const int spanY = height + 2 * Padding;
    if (shelfX + spanX > texture.width) {
        shelfY += shelfHeight;
        shelfX = 0;
        shelfHeight = 0;
    }
    // The width is tested again after the wrap, as a glyph wider than the texture fits no shelf.
    if (shelfX + spanX > texture.width || shelfY + spanY > texture.height) {
        return false;
    }
    x = shelfX + Padding;
    y = shelfY + Padding;
    shelfX += spanX;
    shelfHeight = std::max(shelfHeight, spanY);
    return true;
}

// Pixel positions and the open shelf survive growth, but their fractions of the atlas size do not,
// hence layoutChanged.
bool GlyphAtlas::Grow() {
    if (texture.width >= LastAtlasSize) {
        return false;
    }
    const int width = texture.width * 2;
    const int height = texture.height * 2;
    std::vector<uint8_t> grown = ClearPixels(width, height);
    for (int y = 0; y < texture.height; ++y) {
        // Copied row by row because rows get longer: growing from 512 to 1024 moves row 1 from
        // byte 2048 to byte 4096.
        std::memcpy(grown.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    texture.rgba.data() + static_cast<size_t>(y) * texture.width * 4,
                    static_cast<size_t>(texture.width) * 4);
    }
    texture.rgba = std::move(grown);
    texture.width = width;
    texture.height = height;
    pixelsChanged = true;
    layoutChanged = true;
    return true;
}

void GlyphAtlas::Clear() {
    Log::Warning(
        "Interface text: the glyph atlas is full; starting it over (too many sizes or "
        "characters at once).");
    // The records, pixels and shelf position must reset together, or cached glyphs would point at
    // space given to others. Size and open fonts stay.
    glyphs.clear();
    texture.rgba = ClearPixels(texture.width, texture.height);
    shelfX = 0;
    shelfY = 0;
    shelfHeight = 0;
    pixelsChanged = true;
    layoutChanged = true;
}

bool GlyphAtlas::TakeLayoutChanged() {
    // Reading resets the flag, so each change is reported to one caller only.
    const bool changed = layoutChanged;
    layoutChanged = false;
    return changed;
}

void GlyphAtlas::Publish() {
    // However many glyphs were added since the last call, they share one new version.
    if (pixelsChanged) {
        texture.version = NextUiTextureVersion();
        pixelsChanged = false;
    }
}

}  // namespace engine
