// The GLES 3 renderer: in the draw phase it draws the scene (and the persistent objects) from
// the main camera into the window it was given, with one directional light, hemispheric
// ambient and shadows, then the interface's draw list on top. Casters that have held still for
// a moment (walls, counters, machines, tables) have their shadows baked into a map over the
// whole scene, drawn again only when that set changes (a purchase, a scene load); only what
// moves goes into a live map fitted to what the camera sees. The floor is drawn without a
// shadow lookup and darkened afterwards only where a shadow can fall. Every enabled mesh
// renderer on an active object is drawn; copies of one model share one instanced draw per
// level of detail (picked by the pixels a copy covers); each particle burst is one more
// instanced draw, blended over the scene. Without a window (headless runs) it draws nothing
// and costs nothing but stepping the bursts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace engine {

class Camera;
class DirectionalLight;
class MeshRenderer;
class ParticleBurst;
class PlatformWindow;
struct SceneTarget;

// What one frame asked of the GPU.
struct RenderStats {
    int drawCalls = 0;      // every draw call: shadow map, scene, interface and overlay
    int instances = 0;      // model copies drawn in the scene pass
    int64_t triangles = 0;  // triangles submitted, all passes
    int shadowDrawCalls = 0;
    int shadowedInstances = 0;    // scene copies that looked their shadows up
    int liveCasters = 0;          // copies drawn into this frame's shadow map: what moves
    int staticShadowBakes = 0;    // 1 when the still casters' map was drawn again this frame
    int groundShadowPatches = 0;  // floor pieces darkened where a shadow falls
    int uiDrawCalls = 0;
    int particleDrawCalls = 0;  // one per burst in view
    int particles = 0;          // burst pieces drawn
};

// How soft shadow edges are (both the baked shadows of what stands still and the live ones of
// what moves). Soft filters over 3x3 shadow texels (four hardware taps a
// pixel); Fast takes one tap (2x2) and suits software rasterisers, where every tap costs.
enum class ShadowFilter { Fast, Soft };

class Renderer final : public RuntimeService {
public:
    explicit Renderer(Runtime& runtime);
    ~Renderer() override;

    // Draws into `window` every frame from now on. False (logged) when the GL resources cannot
    // be made; the renderer then draws nothing. The window may close first: the renderer lets
    // go of it then.
    bool UseWindow(PlatformWindow& window);
    bool HasWindow() const { return window != nullptr; }

    // Draws the current frame again and writes it as a PNG at the framebuffer's size. False
    // (logged) without a window or when the file cannot be written.
    bool SaveScreenshot(const std::string& path);
    // The same frame as RGBA rows, top row first.
    bool CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // Chosen by UseWindow: Fast on a software rasteriser (llvmpipe), Soft on a GPU.
    void SetShadowFilter(ShadowFilter filter) { shadowFilter = filter; }
    ShadowFilter GetShadowFilter() const { return shadowFilter; }

    // The scene's share of the framebuffer's resolution [0.25, 1], stretched to fill it;
    // the interface stays sharp. Below 1 trades crispness for fill rate on dense screens.
    void SetRenderScale(float scale);
    float RenderScale() const { return renderScale; }

    const RenderStats& LastFrameStats() const { return lastStats; }
    // A line at the top left with the draw calls, instances, triangles and frame time.
    void SetStatsOverlayVisible(bool visible) { statsOverlayVisible = visible; }
    bool StatsOverlayVisible() const { return statsOverlayVisible; }

    // Registration by the components themselves.
    void AddMeshRenderer(MeshRenderer& renderer);
    void RemoveMeshRenderer(MeshRenderer& renderer);
    void AddLight(DirectionalLight& light);
    void RemoveLight(DirectionalLight& light);
    void AddParticleBurst(ParticleBurst& burst);
    void RemoveParticleBurst(ParticleBurst& burst);

    struct Gpu;  // the GL side; private to engine/render

private:
    // The steps of a frame, in the order DrawFrame takes them.
    void DrawFrame();
    void MeasureFrameTime();  // wall time since the last draw, for the overlay
    void PlaceCamera(Vector2 windowSize);
    // Binds where the scene is drawn: the window, or the smaller target of the render scale.
    SceneTarget BindSceneTarget(int width, int height);
    // Gathers, fits the shadow, culls and draws the shadow map and the scene.
    void DrawSceneFrom(const Camera& camera, const SceneTarget& target, RenderStats& stats);
    void StretchSceneOntoWindow(const SceneTarget& target, Vector2 windowSize, int width,
                                int height, RenderStats& stats);
    void DrawStatsOverlay(Vector2 windowSize, int width, int height, RenderStats& stats);
    void ReleaseGpu();
    // The animation phase: every active burst's pieces move on, with or without a window.
    void StepParticles();

    Runtime& runtime;
    PlatformWindow* window = nullptr;
    std::unique_ptr<Gpu> gpu;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<DirectionalLight*> lights;
    std::vector<ParticleBurst*> particleBursts;
    RenderStats lastStats;
    bool statsOverlayVisible = false;
    ShadowFilter shadowFilter = ShadowFilter::Soft;
    float renderScale = 1.0f;
    double lastFrameStart = 0.0;
    float frameMilliseconds = 0.0f;  // wall time between the last two draws
};

}  // namespace engine
