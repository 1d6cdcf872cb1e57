// The renderer service: registration, the window it draws into, the order of a frame's
// passes, statistics and screenshots.
#include "engine/render/Renderer.h"

#define STB_IMAGE_WRITE_STATIC  // our own copy; nothing else in the link sees its symbols
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>  // required for PNG screenshots

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/FrameTimes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer_local.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {

// About one shadow texel per screen pixel along the longer side: 1024 for 540 x 960,
// 2048 for 1080 x 1920 and above, up to `largest`.
int ShadowMapSizeFor(int width, int height, int largest) {
    int size = 512;
    while (size < std::max(width, height) && size < largest) {
        size *= 2;
    }
    return size;
}

// What picks the levels of detail for copies seen through `camera`.
DetailView DetailViewOf(const Camera& camera) {
    DetailView detail;
    detail.view = camera.ViewMatrix();
    detail.screenShareOfMetreAtOne =
        1.0f / (2.0f * std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f));
    return detail;
}

// The scene's sun: the first active light, or the default one.
DirectionalLight::Settings FirstActiveLight(const std::vector<DirectionalLight*>& lights) {
    for (const DirectionalLight* candidate : lights) {
        if (!candidate->IsDestroyed() && candidate->Owner().ActiveInHierarchy()) {
            return candidate->CurrentSettings();
        }
    }
    return DirectionalLight::Default();
}

// The shadow map fitted around the drawn scene's box [sceneMin, sceneMax] as the camera sees
// it, at about a texel per pixel of `target`; disabled when the light casts no shadow or the
// map cannot be made.
ShadowView FitFrameShadow(Renderer::Gpu& gpu, const Camera& camera,
                          const DirectionalLight::Settings& light, const SceneTarget& target,
                          Vector3 sceneMin, Vector3 sceneMax) {
    if (!light.castShadows || light.shadowStrength <= 0.0f ||
        !gpu.EnsureShadowMap(ShadowMapSizeFor(target.width, target.height, gpu.largestShadowMap))) {
        return {};
    }
    return gpu.FitShadow(camera, light.direction, sceneMin, sceneMax);
}

// The frame with no camera to look through: the default background alone.
void ClearToBackground(const SceneTarget& target) {
    glViewport(0, 0, target.width, target.height);
    const Color background = Camera::DefaultBackgroundColor();
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

void Renderer::Gpu::CheckErrors(const char* where) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (std::find(reportedErrors.begin(), reportedErrors.end(), error) ==
            reportedErrors.end()) {
            reportedErrors.push_back(error);
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(error));
            Log::Error(std::string("GL error ") + code + " while " + where +
                       "; drawing goes on, but the frame may be wrong (reported once).");
        }
    }
}

bool Renderer::Gpu::EnsureSceneTarget(int width, int height) {
    if (sceneFramebuffer != 0 && width == sceneWidth && height == sceneHeight) {
        return true;
    }
    if (sceneFramebuffer == 0) {
        glGenFramebuffers(1, &sceneFramebuffer);
        glGenTextures(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // A texture, not a renderbuffer: it is stretched onto the window with a draw, which
    // (unlike a blit) may land in a multisampled framebuffer.
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (!warnedSceneTarget) {
            warnedSceneTarget = true;
            Log::Warning("The scaled scene's framebuffer is incomplete (status " +
                         std::to_string(status) + "); the scene is drawn at full size.");
        }
        sceneWidth = sceneHeight = 0;
        return false;
    }
    sceneWidth = width;
    sceneHeight = height;
    return true;
}

void Renderer::Gpu::Release() {
    for (auto& [model, mesh] : meshes) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    }
    meshes.clear();
    batches.clear();
    for (auto& byMesh : batchOfMesh) {
        byMesh.clear();
    }
    drawOrder.clear();
    for (auto& [id, entry] : uiTextures) {
        glDeleteTextures(1, &entry.texture);
    }
    uiTextures.clear();
    const GLuint buffers[4] = {instanceBuffer, uiVertexBuffer, uiIndexBuffer, particleBuffer};
    glDeleteBuffers(4, buffers);
    particleBuffer = 0;
    glDeleteVertexArrays(1, &uiVertexArray);
    glDeleteTextures(1, &whiteTexture);
    glDeleteTextures(1, &shadowTexture);
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteTextures(1, &staticShadowTexture);
    glDeleteFramebuffers(1, &staticShadowFramebuffer);
    const GLuint groundBuffers[2] = {groundCornerBuffer, groundPatchBuffer};
    glDeleteBuffers(2, groundBuffers);
    glDeleteVertexArrays(1, &groundVertexArray);
    glDeleteFramebuffers(1, &sceneFramebuffer);
    glDeleteTextures(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
    for (ScenePass& pass : scenePasses) {
        pass.program.Release();
    }
    for (GroundPass& pass : groundPasses) {
        pass.program.Release();
    }
    shadowProgram.Release();
    uiProgram.Release();
    particleProgram.Release();
}

Renderer::Renderer(Runtime& runtime) : runtime(runtime) {
    // Made first, so their draw-phase work (placing the camera, building the interface's
    // draw list) comes before this frame's drawing.
    runtime.GetService<CameraRig>();
    runtime.GetService<Ui>();
    runtime.AddPhaseHandler(FramePhase::Animation, [this] { StepParticles(); });
    runtime.AddPhaseHandler(FramePhase::Draw, [this] { DrawFrame(); });
}

Renderer::~Renderer() {
    if (window != nullptr) {
        if (window->BeginDrawing()) {
            ReleaseGpu();
        }
        window->SetContextClosingHandler(nullptr);
        window = nullptr;
    }
}

void Renderer::ReleaseGpu() {
    if (gpu) {
        gpu->Release();
        gpu.reset();
    }
}

bool Renderer::UseWindow(PlatformWindow& target) {
    if (window != nullptr) {
        if (window->BeginDrawing()) {
            ReleaseGpu();
        }
        window->SetContextClosingHandler(nullptr);
        window = nullptr;
    }
    if (!target.BeginDrawing()) {
        return false;
    }
    auto made = std::make_unique<Gpu>();
    glGenBuffers(1, &made->instanceBuffer);
    if (!made->BuildPrograms() || !made->CreateUiBuffers() || !made->CreateGroundBuffers() ||
        !made->EnsureShadowMap(1)) {
        Log::Error("The renderer cannot start on this GL driver (see above); nothing is drawn.");
        made->Release();
        return false;
    }
    made->CheckErrors("starting the renderer");
    // Software rasterisers pay for every shadow tap on every pixel: start them on one.
    const bool software = PlatformWindow::SoftwareRasteriser();
    shadowFilter = software ? ShadowFilter::Fast : ShadowFilter::Soft;
    // Tile-based phone GPUs would pay for every early flush with tile loads and stores.
    made->flushInParts = software;
    // Clearing and storing a 2048 map costs a software rasteriser more than its sharper
    // edges are worth on a phone-sized screen.
    made->largestShadowMap = software ? 1024 : 2048;
    gpu = std::move(made);
    window = &target;
    window->SetContextClosingHandler([this] {
        ReleaseGpu();
        window = nullptr;
    });
    runtime.GetService<CameraRig>().SetScreenSize(window->WindowSize());
    return true;
}

void Renderer::SetRenderScale(float scale) {
    renderScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

void Renderer::AddMeshRenderer(MeshRenderer& renderer) {
    meshRenderers.push_back(&renderer);
}

void Renderer::RemoveMeshRenderer(MeshRenderer& renderer) {
    // Newest first: pooled items come and go at the end of the list.
    auto found = std::find(meshRenderers.rbegin(), meshRenderers.rend(), &renderer);
    if (found != meshRenderers.rend()) {
        meshRenderers.erase(std::next(found).base());
    }
}

void Renderer::AddLight(DirectionalLight& light) {
    lights.push_back(&light);
}

void Renderer::RemoveLight(DirectionalLight& light) {
    std::erase(lights, &light);
}

void Renderer::AddParticleBurst(ParticleBurst& burst) {
    particleBursts.push_back(&burst);
}

void Renderer::RemoveParticleBurst(ParticleBurst& burst) {
    std::erase(particleBursts, &burst);
}

void Renderer::StepParticles() {
    const float seconds = runtime.GetClock().deltaTime;
    for (ParticleBurst* burst : particleBursts) {
        if (burst->IsPlaying() && !burst->IsDestroyed() && burst->IsActiveAndEnabled()) {
            burst->Step(seconds);
        }
    }
}

// ---- One frame ------------------------------------------------------------------------------
// DrawFrame reads as the frame's order; each step below is one of its lines.

void Renderer::DrawFrame() {
    if (window == nullptr || !gpu) {
        return;
    }
    MeasureFrameTime();
    const Vector2 windowSize = window->WindowSize();
    PlaceCamera(windowSize);
    if (!window->BeginDrawing()) {
        return;
    }
    const int width = window->DrawableWidth();
    const int height = window->DrawableHeight();
    RenderStats stats;
    if (width <= 0 || height <= 0) {
        lastStats = stats;  // minimised
        return;
    }
    const SceneTarget target = BindSceneTarget(width, height);
    if (const Camera* camera = Camera::Main()) {
        DrawSceneFrom(*camera, target, stats);
    } else {
        ClearToBackground(target);
    }
    if (target.scaled) {
        StretchSceneOntoWindow(target, windowSize, width, height, stats);
    }
    gpu->DrawUi(CurrentUiDrawList(), windowSize, width, height, stats);
    if (statsOverlayVisible) {
        DrawStatsOverlay(windowSize, width, height, stats);
    }
    window->EndDrawing();
    gpu->CheckErrors("drawing a frame");
    lastStats = stats;
}

void Renderer::MeasureFrameTime() {
    const double now = PlatformWindow::MonotonicSeconds();
    if (lastFrameStart > 0.0) {
        frameMilliseconds = static_cast<float>((now - lastFrameStart) * 1000.0);
    }
    lastFrameStart = now;
}

void Renderer::PlaceCamera(Vector2 windowSize) {
    CameraRig& rig = runtime.GetService<CameraRig>();
    rig.SetScreenSize(windowSize);
    rig.Apply();  // a scene loaded this frame gets its camera placed before it is drawn
}

SceneTarget Renderer::BindSceneTarget(int width, int height) {
    // The scene may be drawn smaller and stretched onto the window; the interface always
    // gets every pixel.
    SceneTarget target;
    GLint windowFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer);
    target.windowFramebuffer = static_cast<GLuint>(windowFramebuffer);
    const int scaledWidth = std::max(1, static_cast<int>(std::lround(width * renderScale)));
    const int scaledHeight = std::max(1, static_cast<int>(std::lround(height * renderScale)));
    target.scaled = (scaledWidth != width || scaledHeight != height) &&
                    gpu->EnsureSceneTarget(scaledWidth, scaledHeight);
    if (target.scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, gpu->sceneFramebuffer);
    }
    target.width = target.scaled ? scaledWidth : width;
    target.height = target.scaled ? scaledHeight : height;
    return target;
}

void Renderer::DrawSceneFrom(const Camera& camera, const SceneTarget& target, RenderStats& stats) {
    const DirectionalLight::Settings light = FirstActiveLight(lights);
    Vector3 sceneMin(0.0f);
    Vector3 sceneMax(0.0f);
    bool anything = false;
    gpu->Gather(meshRenderers, DetailViewOf(camera), sceneMin, sceneMax, anything);
    const bool shadows = light.castShadows && light.shadowStrength > 0.0f;
    if (shadows) {
        gpu->BakeStaticShadowsIfDue(light.direction, Time::FrameCount(), stats);
    } else {
        gpu->staticShadow = ShadowView{};
        gpu->bakeNow = true;  // baked again once the light casts
    }
    // The live map only when something that moves casts.
    bool liveCasters = false;
    for (const Batch& batch : gpu->batches) {
        liveCasters = liveCasters || !batch.casting.empty();
    }
    const ShadowView shadow = anything && shadows && liveCasters
                                  ? FitFrameShadow(*gpu, camera, light, target, sceneMin, sceneMax)
                                  : ShadowView{};
    const Matrix4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Frustum frustum = Frustum::FromMatrix(viewProjection);
    gpu->Cull(frustum, shadow);
    gpu->CutGroundPatches(frustum, light.direction);
    gpu->UploadInstances();
    if (shadow.enabled) {
        gpu->DrawShadowMap(shadow, stats);
    }
    gpu->DrawScene(camera, light, shadow, shadowFilter, target.width, target.height, stats);
    gpu->DrawGroundPatches(camera, light, shadow, shadowFilter, stats);
    gpu->DrawParticles(particleBursts, camera, light, frustum, stats);
}

void Renderer::StretchSceneOntoWindow(const SceneTarget& target, Vector2 windowSize, int width,
                                      int height, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.windowFramebuffer);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers == 0) {
        // A blit is the cheapest stretch, where it is allowed.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu->sceneFramebuffer);
        glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, target.windowFramebuffer);
    } else {
        gpu->DrawStretched(gpu->sceneColor, windowSize, width, height, stats);
    }
}

void Renderer::DrawStatsOverlay(Vector2 windowSize, int width, int height, RenderStats& stats) {
    // Lines short enough for the 540-pixel window. First the last frame's wall time and,
    // where the window loop records them, the share of frames that made 60 fps and the
    // percentiles since the scene opened; then the last finished frame's counters (this
    // frame's are still being counted).
    char frameLine[96];
    const FrameTimes* times = runtime.FindService<FrameTimes>();
    if (times != nullptr && times->Frames() > 0) {
        std::snprintf(frameLine, sizeof frameLine,
                      "%.1f ms 60fps %.0f%% p50 %.1f p95 %.1f p99 %.1f",
                      static_cast<double>(frameMilliseconds), times->WithinBudget() * 100.0,
                      times->Percentile(0.50), times->Percentile(0.95), times->Percentile(0.99));
    } else {
        std::snprintf(frameLine, sizeof frameLine, "%.1f ms",
                      static_cast<double>(frameMilliseconds));
    }
    char countLine[160];
    std::snprintf(countLine, sizeof countLine,
                  "draws %d (shadow %d, ui %d) tris %lld\ninstances %d (shaded %d)",
                  lastStats.drawCalls, lastStats.shadowDrawCalls, lastStats.uiDrawCalls,
                  static_cast<long long>(lastStats.triangles), lastStats.instances,
                  lastStats.shadowedInstances);
    gpu->DrawOverlay(std::string(frameLine) + "\n" + countLine, windowSize, width, height, stats);
}

bool Renderer::CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (window == nullptr || !gpu) {
        Log::Error(
            "Cannot capture the frame: the renderer has no window; open one and pass it "
            "to Renderer::UseWindow first.");
        return false;
    }
    // The window's back buffer is gone once presented: draw the same frame again, leaving
    // the statistics and frame timing as the real frame left them.
    const RenderStats stats = lastStats;
    const double frameStart = lastFrameStart;
    const float milliseconds = frameMilliseconds;
    DrawFrame();
    lastStats = stats;
    lastFrameStart = frameStart;
    frameMilliseconds = milliseconds;
    return window->ReadPixels(rgba, width, height);
}

bool Renderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!CaptureFrame(rgba, width, height)) {
        return false;
    }
    // Every pixel opaque, whatever the interface's blending left in alpha.
    for (size_t index = 3; index < rgba.size(); index += 4) {
        rgba[index] = 255;
    }
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        Log::Error("Cannot write the screenshot " + path +
                   ": check that its folder exists and is writable.");
        return false;
    }
    Log::Info("Screenshot written: " + path + " (" + std::to_string(width) + "x" +
              std::to_string(height) + ")");
    return true;
}

}  // namespace engine
