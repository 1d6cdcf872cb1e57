// Mesh renderers register with the renderer, which draws them in the draw phase.
#include "engine/render/MeshRenderer.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(MeshRenderer);

MeshRenderer::MeshRenderer() : renderer(&Runtime::Current().GetService<Renderer>()) {
    renderer->AddMeshRenderer(*this);
}

MeshRenderer::~MeshRenderer() {
    renderer->RemoveMeshRenderer(*this);
}

void MeshRenderer::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("model", model);
    fields.Field("castShadows", castShadows);
    fields.Field("receiveShadows", receiveShadows);
    fields.Field("tint", tint);
}

void MeshRenderer::SetModel(const std::string& name) {
    if (name == model.Name()) {
        return;  // also keeps a repeated unknown name to one report
    }
    const Model* found = name.empty() ? nullptr : Model::FindAsset(name);
    if (!name.empty() && found == nullptr) {
        Log::Error("MeshRenderer on '" + Owner().Path() + "': no model named '" + name +
                   "'; it draws nothing until a model in content/models is set.");
    }
    model = AssetRef<Model>(found, name);
}

}  // namespace engine
