// The sprite atlas: every UiSprite drawn once, by our own code, as anti-aliased shapes into
// one RGBA texture (white with alpha; a few carry grey shading). Private to engine/ui.
#pragma once

#include <array>

#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiImage.h"

namespace engine {

// Where a sprite sits in the atlas.
struct SpriteFrame {
    Vector2 uvMin{0.0f};
    Vector2 uvMax{0.0f};
    float texels = 0.0f;        // width (and height) of the sprite in atlas pixels
    float border = 0.0f;        // nine-slice border in atlas pixels; 0 = stretched whole
    float cornerTexels = 0.0f;  // radius of the drawn corner in atlas pixels (sliced sprites)
};

class SpriteAtlas {
public:
    // Drawn once per process on first use: it never changes, and every runtime shares it.
    static const SpriteAtlas& Shared();

    const UiTexture& Texture() const { return texture; }
    const SpriteFrame& Frame(UiSprite sprite) const { return frames[static_cast<size_t>(sprite)]; }

private:
    SpriteAtlas();
    UiTexture texture;
    std::array<SpriteFrame, UiSpriteCount> frames{};
};

}  // namespace engine
