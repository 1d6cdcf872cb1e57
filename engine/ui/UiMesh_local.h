// Writes quads into a UiDrawList, merging consecutive quads of one texture into one command.
// Private to engine/ui.
#pragma once

#include <array>
#include <cstdint>

#include <glm/mat3x3.hpp>

#include "engine/content/Fields.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

// A texture version never used before in this process, so a renderer that outlives one runtime
// still uploads the next runtime's atlases.
uint64_t NextUiTextureVersion();

class UiMeshWriter {
public:
    explicit UiMeshWriter(UiDrawList& list) : list(list) {}

    // Maps the layout space of the quads that follow to window pixels.
    void SetTransform(const glm::mat3& value);

    // Corners and texture coordinates in the order top-left, top-right, bottom-right,
    // bottom-left. A fully transparent quad is left out.
    void AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                 Color color, uint32_t textureId);
    // An axis-aligned rectangle from `min` to `max` with texture coordinates likewise.
    void AddRect(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
                 uint32_t textureId);

private:
    UiDrawList& list;
    glm::mat3 transform{1.0f};
    bool identity = true;
};

}  // namespace engine
