// Quads into the draw list, with command merging.
#include "engine/ui/UiMesh_local.h"

namespace engine {

uint64_t NextUiTextureVersion() {
    static uint64_t last = 0;
    return ++last;
}

void UiMeshWriter::SetTransform(const glm::mat3& value) {
    transform = value;
    // An exact comparison: it lets AddQuad skip the matrix product for untransformed quads.
    identity = value == glm::mat3(1.0f);
}

void UiMeshWriter::AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                           Color color, uint32_t textureId) {
    if (color.a <= 0.0f) {
        return;
    }
    // Taken before the corners are added, so it is the index of this quad's top-left vertex.
    const auto first = static_cast<uint32_t>(list.vertices.size());
    for (size_t index = 0; index < 4; ++index) {
        Vector2 position = corners[index];
        if (!identity) {
            // The third component of 1 makes the matrix's translation apply.
            position = Vector2(transform * Vector3(position, 1.0f));
        }
        list.vertices.push_back({position, uvs[index], color});
    }
    const auto firstIndex = static_cast<uint32_t>(list.indices.size());
    // Two triangles sharing the diagonal from top-left to bottom-right.
    for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) {
        list.indices.push_back(first + corner);
    }
    // Looking at the last command alone keeps the drawing order. A second quad of the same texture
    // starts at index 6, which is 0 + 6, so the command grows to 12 indices.
    if (!list.commands.empty() && list.commands.back().textureId == textureId &&
        list.commands.back().firstIndex + list.commands.back().indexCount == firstIndex) {
        list.commands.back().indexCount += 6;
        return;
    }
    list.commands.push_back({textureId, firstIndex, 6, Vector4(0.0f)});
}

void UiMeshWriter::AddRect(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
                           uint32_t textureId) {
    AddQuad({min, Vector2(max.x, min.y), max, Vector2(min.x, max.y)},
            {uvMin, Vector2(uvMax.x, uvMin.y), uvMax, Vector2(uvMin.x, uvMax.y)}, color, textureId);
}

}  // namespace engine
