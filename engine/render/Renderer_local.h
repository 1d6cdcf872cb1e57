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

// Every copy of one model at one level of detail this frame: those seen by the camera, those
// casting into the live shadow map (what moves) and those casting into the baked one (what
// has held still); each range lands in the shared instance buffer at its offset.
struct Batch {
    const ModelMesh* source = nullptr;
    GpuMesh* mesh = nullptr;
    bool receivesShadows = true;
    std::vector<Candidate> seen;           // for the scene pass
    std::vector<Candidate> casting;        // for the live shadow pass
    std::vector<Candidate> staticCasting;  // for the baked shadow pass
    float topSum = 0.0f;                   // sum of the seen copies' world tops, for the draw order
    size_t sceneFirst = 0;                 // instance index in the buffer
    size_t sceneCount = 0;
    size_t shadowFirst = 0;
    size_t shadowCount = 0;
    size_t staticFirst = 0;  // only while baking
    size_t staticCount = 0;
};

// A flat receiver lying on the ground (a floor tile, grass, a pay point): drawn without a
// shadow lookup, then darkened where a shadow falls on it. Its world box.
struct FloorPiece {
    Vector3 low;
    Vector3 high;
};

// A piece of floor that a shadow may cover, as the ground pass draws it: the rectangle
// (x0, z0, x1, z1) in world units at the floor's height.
struct GroundPatch {
    Vector4 rect;
    float height;
};
static_assert(sizeof(GroundPatch) == 20, "the patch layout the ground program reads");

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
    bool enabled = false;          // disabled: every lookup reads as lit
    Matrix4 viewProjection{1.0f};  // world to the light's clip space
    float texelWorld = 0.0f;       // world units per shadow texel, the larger side
    Frustum frustum{};
};

// World to a map's texture coordinates and depth (a point read as lit without a map), and
// how far receivers are lifted off their own shadow.
Matrix4 ShadowLookupMatrix(const ShadowView& view);
float NormalOffset(const ShadowView& live, const ShadowView& baked);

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
            groundAmbient, shadowTexel, shadowStrength, normalOffset, shadowMap, rimStrength,
            staticLightViewProjection, staticShadowTexel, staticShadowMap;
    };
    struct ScenePass {
        GlProgram program;
        SceneUniforms uniforms{};
    };
    static constexpr int SceneVariantCount = 3;
    std::array<ScenePass, SceneVariantCount> scenePasses;
    // The ground pass, by filter (Fast, Soft) and then by whether the live map is looked up
    // too: floor patches multiplied by their shadow.
    struct GroundUniforms {
        GLint viewProjection, lightViewProjection, staticLightViewProjection, shadowTexel,
            staticShadowTexel, normalOffset, shadowMap, staticShadowMap, shadowFactor;
    };
    struct GroundPass {
        GlProgram program;
        GroundUniforms uniforms{};
    };
    std::array<GroundPass, 4> groundPasses;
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
    // Also sorts casters into those in the baked map, those that have settled since (live
    // until the next bake) and live ones, and flat receivers into `floors`.
    void Gather(const std::vector<MeshRenderer*>& renderers, const DetailView& detail,
                Vector3& sceneMin, Vector3& sceneMax, bool& anything);
    void Cull(const Frustum& camera, const ShadowView& shadow);
    // Copies that receive shadows where no caster's shadow can fall move to the batches that
    // skip the shadow lookup. `cells` is the light view the cells are cut from.
    void SunlitReceiversSkipTheMap(const Matrix4& cells);
    void UploadInstances();
    // The live or baked shadow pass, or the scene pass's batches that do or do not receive
    // shadows.
    enum class Pass { Shadow, StaticShadow, Unshadowed, Shadowed };
    void DrawBatches(Pass pass, RenderStats& stats);
    void FlushIfDue(int64_t triangles);
    // The live map on texture unit 0, the baked one on unit 1, as the lookups expect.
    void BindShadowMaps();
    void UnbindShadowMaps();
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

    // Shadows (Renderer_shadows.cpp). The live map: what moves, fitted to the camera.
    GLuint shadowTexture = 0;
    GLuint shadowFramebuffer = 0;
    int shadowSize = 0;
    int largestShadowMap = 2048;  // texels a side
    bool shadowMapFailed = false;
    bool EnsureShadowMap(int size);
    // The baked map: casters that have held still, over all of them. Drawn again at once
    // when one of them moves, changes model or goes (its shadow must not linger) or the sun
    // turns; casters that settle since wait for the next bake, at most one every BakeInterval
    // frames, drawn live meanwhile (piles that grow item by item would bake every frame).
    GLuint staticShadowTexture = 0;
    GLuint staticShadowFramebuffer = 0;
    int staticShadowSize = 0;
    ShadowView staticShadow;
    uint64_t bakeGeneration = 0;  // names the map now drawn; 0 before the first
    int bakedCasters = 0;         // copies in it
    int64_t lastBakeFrame = 0;
    Vector3 bakedLightDirection{0.0f};
    bool bakeNow = true;  // the light went off and on: bake whatever is settled
    bool staticMapFailed = false;
    // This frame's casters in the map, and those settled since: batch, copy and renderer.
    std::vector<MeshRenderer*> keptCasters;
    struct SettledCaster {
        size_t batch;
        Candidate copy;
        MeshRenderer* renderer;
        const ModelMesh* caster;
    };
    std::vector<SettledCaster> settledCasters;
    void BakeStaticShadowsIfDue(Vector3 lightDirection, int64_t frame, RenderStats& stats);
    ShadowView FitShadow(const Camera& camera, Vector3 lightDirection, Vector3 sceneMin,
                         Vector3 sceneMax) const;
    void DrawShadowMap(const ShadowView& shadow, RenderStats& stats);
    void DrawDepthMap(GLuint framebuffer, int size, const ShadowView& shadow, Pass pass,
                      RenderStats& stats);

    // The ground (Renderer_ground.cpp): floor pieces in view, cut to where a caster's shadow
    // (live or baked) may fall on them, multiplied by that shadow after the scene.
    std::vector<FloorPiece> floors;          // this frame's, gathered
    std::vector<GroundPatch> groundPatches;  // where only still casters' shadows fall, then
    size_t firstLivePatch = 0;               // those where a mover's may fall too
    std::vector<GroundPatch> livePatches;    // reused while cutting
    // Reused: one bit per cell, rows of 64-cell words; shadows of still casters, of movers.
    std::vector<uint64_t> stillCells;
    std::vector<uint64_t> liveCells;
    GLuint groundVertexArray = 0;
    GLuint groundCornerBuffer = 0;
    GLuint groundPatchBuffer = 0;
    bool CreateGroundBuffers();
    void CutGroundPatches(const Frustum& camera, Vector3 lightDirection);
    void DrawGroundPatches(const Camera& camera, const DirectionalLight::Settings& light,
                           const ShadowView& shadow, ShadowFilter filter, RenderStats& stats);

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
