// The GL side of the renderer: programs, model meshes on the GPU, the per-frame batches of
// instances, the shadow map and the interface's buffers. Private to engine/render.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class Model;
class ParticleBurst;
struct ModelMesh;
struct UiDrawList;

// Attribute slots shared by every model program.
namespace Attribute {
inline constexpr GLuint Position = 0;
inline constexpr GLuint Normal = 1;
inline constexpr GLuint Color = 2;
inline constexpr GLuint ModelColumn0 = 3;  // four columns: 3, 4, 5, 6
inline constexpr GLuint Tint = 7;
}  // namespace Attribute

// One copy of a model as the instance buffer holds it.
struct InstanceData {
    Matrix4 model;  // model to world
    Vector4 tint;   // sRGB multiplier
};
static_assert(sizeof(InstanceData) == 80, "the instance layout the shaders read");

struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
};

// A copy of a model this frame, before culling.
struct Candidate {
    InstanceData data;
    Vector3 centre;  // world bounding sphere
    float radius;
    float top;        // world height of its highest point, for the draw order
    Vector3 boxHalf;  // world box around `centre`: tighter than the sphere
};

// Every copy of one model at one level of detail this frame: those seen by the camera, and
// those casting into the shadow map; each range lands in the shared instance buffer at its
// offset.
struct Batch {
    const ModelMesh* source = nullptr;
    GpuMesh* mesh = nullptr;
    bool receivesShadows = true;
    std::vector<Candidate> seen;     // for the scene pass
    std::vector<Candidate> casting;  // for the shadow pass
    float topSum = 0.0f;             // sum of the seen copies' world tops, for the draw order
    size_t sceneFirst = 0;           // instance index in the buffer
    size_t sceneCount = 0;
    size_t shadowFirst = 0;
    size_t shadowCount = 0;
};

// What picks a copy's level of detail: how much of the screen's height a metre covers at one
// metre in front of the camera. A share, not pixels: a phone shows 540 or 1080 pixels across
// at the same size in the hand, so the finer screen needs no finer models.
struct DetailView {
    Matrix4 view{1.0f};
    float screenShareOfMetreAtOne = 1.0f;
};

// Six planes (a, b, c, d) with a·p + d >= 0 inside, from a view-projection matrix.
struct Frustum {
    Vector4 planes[6];
    static Frustum FromMatrix(const Matrix4& viewProjection);
    bool IntersectsSphere(Vector3 centre, float radius) const;
};

// Where this frame's scene is drawn: the window's framebuffer, or the smaller scene target of
// the render scale, stretched onto the window afterwards.
struct SceneTarget {
    GLuint windowFramebuffer = 0;  // bound when the frame began
    int width = 0;                 // pixels the scene is drawn at
    int height = 0;
    bool scaled = false;  // drawn into Gpu::sceneFramebuffer
};

struct ShadowView {
    bool enabled = false;
    Matrix4 viewProjection{1.0f};  // world to the light's clip space
    float texelWorld = 0.0f;       // world units per shadow texel, the larger side
    Frustum frustum{};
};

struct GlProgram {
    GLuint id = 0;
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    GLint Uniform(const char* uniformName) const;
    void Release();
};

struct Renderer::Gpu {
    // Programs (Renderer_shaders.cpp). The scene program comes in three variants by shadow
    // taps per pixel: none, one (ShadowFilter::Fast) and four (ShadowFilter::Soft).
    struct SceneUniforms {
        GLint viewProjection, lightViewProjection, cameraPosition, toLight, lightColor, skyAmbient,
            groundAmbient, shadowTexel, shadowStrength, normalOffset, shadowMap, rimStrength;
    };
    struct ScenePass {
        GlProgram program;
        SceneUniforms uniforms{};
    };
    static constexpr int SceneVariantCount = 3;
    std::array<ScenePass, SceneVariantCount> scenePasses;
    GlProgram shadowProgram;
    GlProgram uiProgram;
    // Burst pieces: lit from both sides (spinning cards show either face) and faded by the
    // tint's alpha.
    struct ParticleUniforms {
        GLint viewProjection, cameraPosition, toLight, lightColor, skyAmbient, groundAmbient;
    };
    GlProgram particleProgram;
    ParticleUniforms particleUniforms{};
    GLint shadowViewProjection = -1;
    GLint uiScreenSize = -1;
    GLint uiTexture = -1;
    bool BuildPrograms();

    // Models and instances (Renderer_scene.cpp)
    std::unordered_map<const ModelMesh*, GpuMesh> meshes;
    std::vector<Batch> batches;  // reused every frame; emptied batches are skipped
    // By whether the copies receive shadows: batch index per mesh.
    std::array<std::unordered_map<const ModelMesh*, size_t>, 2> batchOfMesh;
    // Batches with copies in view: those not receiving shadows first (the shadow map may
    // still be drawing meanwhile), then tallest first.
    std::vector<size_t> drawOrder;
    std::vector<InstanceData> upload;
    GLuint instanceBuffer = 0;
    // Software rasterisers only start on a frame's pixels when its commands are flushed:
    // handing them over in parts lets the raster threads work while the rest is submitted.
    bool flushInParts = false;
    int64_t trianglesSinceFlush = 0;
    GpuMesh* MeshFor(const ModelMesh& mesh);
    Batch& BatchFor(const ModelMesh& mesh, bool receivesShadows);
    void Gather(const std::vector<MeshRenderer*>& renderers, const DetailView& detail,
                Vector3& sceneMin, Vector3& sceneMax, bool& anything);
    void Cull(const Frustum& camera, const ShadowView& shadow);
    // Copies that receive shadows where no caster's shadow can fall move to the batches that
    // skip the shadow lookup (most of the floor, most of the time).
    void SunlitReceiversSkipTheMap(const ShadowView& shadow);
    void UploadInstances();
    // The shadow pass, or the scene pass's batches that do or do not receive shadows.
    enum class Pass { Shadow, Unshadowed, Shadowed };
    void DrawBatches(Pass pass, RenderStats& stats);
    void FlushIfDue(int64_t triangles);
    void DrawScene(const Camera& camera, const DirectionalLight::Settings& light,
                   const ShadowView& shadow, ShadowFilter filter, int width, int height,
                   RenderStats& stats);

    // Particle bursts, after the scene (Renderer_scene.cpp): one instanced draw per burst in
    // view, blended, testing depth without writing it.
    std::vector<InstanceData> particleUpload;                             // reused every frame
    std::vector<std::pair<const ParticleBurst*, size_t>> particleRanges;  // burst, first piece
    GLuint particleBuffer = 0;
    void DrawParticles(const std::vector<ParticleBurst*>& bursts, const Camera& camera,
                       const DirectionalLight::Settings& light, const Frustum& frustum,
                       RenderStats& stats);

    // Shadows (Renderer_shadows.cpp)
    GLuint shadowTexture = 0;
    GLuint shadowFramebuffer = 0;
    int shadowSize = 0;
    int largestShadowMap = 2048;  // texels a side
    bool shadowMapFailed = false;
    bool EnsureShadowMap(int size);
    ShadowView FitShadow(const Camera& camera, Vector3 lightDirection, Vector3 sceneMin,
                         Vector3 sceneMax) const;
    void DrawShadowMap(const ShadowView& shadow, RenderStats& stats);

    // Interface and overlay (Renderer_ui.cpp)
    struct UiTextureEntry {
        GLuint texture = 0;
        uint64_t version = 0;
        int width = 0;
        int height = 0;
        bool used = false;
    };
    GLuint uiVertexArray = 0;
    GLuint uiVertexBuffer = 0;
    GLuint uiIndexBuffer = 0;
    GLuint whiteTexture = 0;
    std::unordered_map<uint32_t, UiTextureEntry> uiTextures;
    bool warnedBadUiTexture = false;
    bool CreateUiBuffers();
    void DrawUi(const UiDrawList& list, Vector2 windowSize, int width, int height,
                RenderStats& stats);
    void DrawOverlay(const std::string& text, Vector2 windowSize, int width, int height,
                     RenderStats& stats);
    // `texture` over the whole framebuffer (its first row at the bottom, as GL draws).
    void DrawStretched(GLuint texture, Vector2 windowSize, int width, int height,
                       RenderStats& stats);
    GLuint overrideTexture = 0;  // for DrawStretched: replaces texture id 0 when set
    GLuint TextureFor(uint32_t id);

    // The scene drawn below the framebuffer's resolution (Renderer::SetRenderScale).
    GLuint sceneFramebuffer = 0;
    GLuint sceneColor = 0;  // texture
    GLuint sceneDepth = 0;  // renderbuffer
    int sceneWidth = 0;
    int sceneHeight = 0;
    bool warnedSceneTarget = false;
    bool EnsureSceneTarget(int width, int height);

    // Reporting GL errors once per kind, so a broken driver does not flood the log.
    std::vector<GLenum> reportedErrors;
    void CheckErrors(const char* where);

    void Release();
};

}  // namespace engine
