// A model: a composition of coloured primitives (box, cylinder, sphere, capsule, torus, plane)
// read from content/models/<Name>.json and tessellated once into one vertex-coloured mesh, so
// a model is one draw (or one instanced draw for many copies). Model space: y up, z forward,
// x right, 1 unit = 1 metre, the origin at the floor contact point.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ModelVertex {
    Vector3 position;  // model space, metres
    Vector3 normal;    // unit length
    uint8_t color[4];  // sRGB red, green, blue; the fourth byte is 255 lit, 0 emissive (unlit)
};

// One level of detail: triangles over vertices.
struct ModelMesh {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    size_t TriangleCount() const { return indices.size() / 3; }
};

class Model {
public:
    static constexpr const char* AssetKind = "model";
    // Level 0 is full detail; each further level has rounder parts cut to fewer segments and
    // drops parts too small to see at the size it is drawn at (sesame seeds, buttons). A file's
    // optional "farParts" replace the parts at the coarsest level, for models drawn by the
    // hundred (food); its optional "shadowParts" are what the model casts its shadow with.
    static constexpr int LodCount = 3;

    // The model of that name from the active content library's models folder, read and
    // tessellated on first use and kept for the rest of the process (by file path). nullptr
    // when there is no such file (the caller reports it), or when the file is broken: then
    // one error line per problem names the file, the part and the field, once.
    static const Model* FindAsset(const std::string& name);
    // Parses a model file's text. nullptr when `errors` received at least one line; each line
    // starts with `file`.
    static std::unique_ptr<Model> Parse(const std::string& name, const std::string& file,
                                        const std::string& text, std::vector<std::string>& errors);

    const std::string& Name() const { return name; }
    const ModelMesh& Lod(int level) const;  // [Limits: 0 <= level < LodCount]
    // What the shadow map draws: "shadowParts", or else the coarsest level without its small
    // parts. It lies within the model's surface, so a model never shades itself through it.
    const ModelMesh& ShadowLod() const { return shadowMesh; }
    // Full detail.
    const std::vector<ModelVertex>& Vertices() const { return lods[0].vertices; }
    const std::vector<uint32_t>& Indices() const { return lods[0].indices; }
    size_t TriangleCount() const { return lods[0].TriangleCount(); }
    size_t PartCount() const { return partCount; }
    // Bounds in model space (metres); a sphere around the box for culling.
    Vector3 BoundsMin() const { return boundsMin; }
    Vector3 BoundsMax() const { return boundsMax; }
    Vector3 BoundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    float BoundsRadius() const;

private:
    std::string name;
    std::array<ModelMesh, LodCount> lods;
    ModelMesh shadowMesh;
    size_t partCount = 0;
    Vector3 boundsMin{0.0f};
    Vector3 boundsMax{0.0f};
};

}  // namespace engine
