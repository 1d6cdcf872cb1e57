// Draws a model at its object's world transform (position, rotation, scale). Identical models
// are drawn together, instanced. People and stations are hierarchies with one renderer per
// moving part.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Model.h"

namespace engine {

class Renderer;

class MeshRenderer final : public Component {
public:
    MeshRenderer();
    ~MeshRenderer() override;
    void DeclareFields(FieldVisitor& fields) override;

    // Drawing on and off; an object that is not active in the hierarchy draws nothing either.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    // Swaps the model by name (a machine's level-2 look). An unknown name logs one error and
    // draws nothing until a known one is set; an empty name clears the model.
    void SetModel(const std::string& name);
    const std::string& ModelName() const { return model.Name(); }
    const Model* GetModel() const { return model.Get(); }

    bool CastShadows() const { return castShadows; }
    void SetCastShadows(bool value) { castShadows = value; }
    // Whether the sun's shadows darken this model. Small moving things (people, food) look
    // the same without, and skipping the lookup on their pixels is cheaper.
    bool ReceiveShadows() const { return receiveShadows; }
    void SetReceiveShadows(bool value) { receiveShadows = value; }
    // Multiplies the model's colours (sRGB); alpha is ignored, models are opaque.
    Color Tint() const { return tint; }
    void SetTint(Color value) { tint = value; }

    // The renderer's bookkeeping (engine/render only): the world matrix this copy was last
    // drawn with and the frame it took it. A caster that has held still long enough has its
    // shadow baked instead of drawn every frame: `bake` names the baked map it is in (0 none)
    // and `bakedCaster` what it was baked with.
    struct Settling {
        Matrix4 matrix{0.0f};
        int64_t sinceFrame = 0;
        uint64_t bake = 0;
        const void* bakedCaster = nullptr;
    };
    Settling& RendererSettling() { return settling; }

private:
    Renderer* renderer;
    Settling settling;
    AssetRef<Model> model;
    bool castShadows = true;
    bool receiveShadows = true;
    Color tint{1.0f};
    bool enabled = true;
};

}  // namespace engine
