// The interface's per-frame geometry: textured and plain quads in window pixels that the
// renderer draws after the 3D scene, plus the textures (glyph and sprite atlases) they use.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct UiVertex {
    Vector2 position;  // window pixels, top-left origin
    Vector2 uv;
    Vector4 color;
};

struct UiTexture {
    uint32_t id;
    int width;
    int height;
    std::vector<uint8_t> rgba;
    uint64_t version;  // changes when pixels change
};

struct UiDrawCommand {
    uint32_t textureId;  // 0 = plain colour
    uint32_t firstIndex;
    uint32_t indexCount;
    Vector4 clipRect;  // pixels (x, y, w, h); w <= 0 = no clip
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;
};

// The interface as it stands, built on this call when it changed (nothing is built while no
// frame is drawn); textures by id.
const UiDrawList& CurrentUiDrawList();
const UiTexture* FindUiTexture(uint32_t id);

}  // namespace engine
