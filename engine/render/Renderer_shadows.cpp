// The shadow maps: depth textures from the sun's point of view. The live one holds what moves,
// its orthographic box fitted to the part of the scene the camera can see, drawn every frame;
// the baked one holds every caster that has held still, over all of them, drawn again only
// when they change.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer_local.h"

namespace engine {

namespace {

// Shadows further than this from the camera are not worth their texels.
constexpr float MaxShadowDistance = 120.0f;  // world units
// Extents grow in these steps so the texel size stays put while the camera moves.
constexpr float ExtentStep = 1.0f;  // world units
// The baked map spans the whole restaurant, drawn rarely: its size costs memory (8 MB), not
// frame time.
constexpr int StaticShadowMapSize = 2048;  // texels a side
// Casters that settle wait at most this long to be baked (half a second at 60 frames a second).
constexpr int64_t BakeInterval = 30;  // frames

// Makes or resizes a 16-bit depth texture with comparison and its framebuffer. False (logged
// once by the caller) when the driver cannot draw into it.
bool MakeDepthMap(GLuint& texture, GLuint& framebuffer, int size) {
    if (texture == 0) {
        glGenTextures(1, &texture);
        glGenFramebuffers(1, &framebuffer);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // 16 bits: the depth range is fitted to the scene (a few tens of metres, so steps well
    // under a millimetre), and half the memory to clear and sample of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Linear comparison: every tap of the 3x3 filter is itself a 2x2 blend.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("A shadow map's framebuffer is incomplete (status " + std::to_string(status) +
                   "); the scene is drawn without shadows.");
        return false;
    }
    return true;
}

std::array<Vector3, 8> BoxCorners(Vector3 low, Vector3 high) {
    std::array<Vector3, 8> corners;
    for (int index = 0; index < 8; ++index) {
        corners[static_cast<size_t>(index)] =
            Vector3((index & 1) ? high.x : low.x, (index & 2) ? high.y : low.y,
                    (index & 4) ? high.z : low.z);
    }
    return corners;
}

// Keeps the part of a convex polygon where dot(point, normal) <= limit.
std::vector<Vector3> ClipPolygon(const std::vector<Vector3>& polygon, Vector3 normal, float limit) {
    std::vector<Vector3> kept;
    for (size_t index = 0; index < polygon.size(); ++index) {
        const Vector3& a = polygon[index];
        const Vector3& b = polygon[(index + 1) % polygon.size()];
        const float da = glm::dot(a, normal) - limit;
        const float db = glm::dot(b, normal) - limit;
        if (da <= 0.0f) {
            kept.push_back(a);
        }
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) {
            kept.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    return kept;
}

// Corners of the solid where a view volume (given by its clip-to-world matrix) and a box
// overlap: the volume's faces clipped to the box, and the box's corners inside the volume.
std::vector<Vector3> VisiblePartOfBox(const Matrix4& clipToWorld, Vector3 low, Vector3 high) {
    std::array<Vector3, 8> corners;
    const std::array<Vector3, 8> clipCorners = BoxCorners(Vector3(-1.0f), Vector3(1.0f));
    for (size_t index = 0; index < 8; ++index) {
        const Vector4 world = clipToWorld * Vector4(clipCorners[index], 1.0f);
        corners[index] = Vector3(world) / world.w;
    }
    // Corner index bits: 1 = +x, 2 = +y, 4 = +z (far).
    constexpr int Faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    std::vector<Vector3> points;
    for (const auto& face : Faces) {
        std::vector<Vector3> polygon;
        for (int corner : face) {
            polygon.push_back(corners[static_cast<size_t>(corner)]);
        }
        for (int axis = 0; axis < 3 && !polygon.empty(); ++axis) {
            Vector3 normal(0.0f);
            normal[axis] = 1.0f;
            polygon = ClipPolygon(polygon, normal, high[axis]);
            polygon = ClipPolygon(polygon, -normal, -low[axis]);
        }
        points.insert(points.end(), polygon.begin(), polygon.end());
    }
    const Frustum volume = Frustum::FromMatrix(glm::inverse(clipToWorld));
    for (const Vector3& corner : BoxCorners(low, high)) {
        if (volume.IntersectsSphere(corner, 0.0f)) {
            points.push_back(corner);
        }
    }
    return points;
}

}  // namespace

bool Renderer::Gpu::EnsureShadowMap(int size) {
    if (size == shadowSize && shadowTexture != 0) {
        return true;
    }
    if (shadowMapFailed) {
        return false;  // reported once; the driver will not change its mind
    }
    if (!MakeDepthMap(shadowTexture, shadowFramebuffer, size)) {
        shadowSize = 0;
        shadowMapFailed = true;
        return false;
    }
    shadowSize = size;
    return true;
}

ShadowView Renderer::Gpu::FitShadow(const Camera& camera, Vector3 lightDirection, Vector3 sceneMin,
                                    Vector3 sceneMax) const {
    ShadowView view;
    if (shadowSize <= 0) {
        return view;
    }
    const Vector3 direction = glm::normalize(lightDirection);
    const Vector3 up = std::abs(direction.y) > 0.99f ? Vec3::Forward : Vec3::Up;
    const Matrix4 lightView = glm::lookAt(Vector3(0.0f), direction, up);

    // What the camera sees of the scene: its view volume clipped to the scene's box, as the
    // corners of that solid, in the light's space.
    const float nearPlane = std::max(camera.nearClip, 1e-3f);
    const float farPlane = std::max(std::min(camera.farClip, MaxShadowDistance), nearPlane * 1.01f);
    const Matrix4 cut = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)),
                                         camera.Aspect(), nearPlane, farPlane);
    std::vector<Vector3> seen =
        VisiblePartOfBox(glm::inverse(cut * camera.ViewMatrix()), sceneMin, sceneMax);
    if (seen.empty()) {
        return view;  // the camera sees none of the scene
    }
    const std::array<Vector3, 8> sceneCorners = BoxCorners(sceneMin, sceneMax);
    Vector3 seenLow(1e30f);
    Vector3 seenHigh(-1e30f);
    for (const Vector3& point : seen) {
        const Vector3 inLight = Vector3(lightView * Vector4(point, 1.0f));
        seenLow = glm::min(seenLow, inLight);
        seenHigh = glm::max(seenHigh, inLight);
    }
    Vector3 sceneLow(1e30f);
    Vector3 sceneHigh(-1e30f);
    for (const Vector3& corner : sceneCorners) {
        const Vector3 inLight = Vector3(lightView * Vector4(corner, 1.0f));
        sceneLow = glm::min(sceneLow, inLight);
        sceneHigh = glm::max(sceneHigh, inLight);
    }
    // Across the light: what is seen. Along it: every caster of the scene, seen or not, so a
    // wall behind the camera still shades the floor in front of it.
    Vector2 low = Vector2(seenLow);
    Vector2 high = Vector2(seenHigh);
    if (low.x >= high.x || low.y >= high.y) {
        return view;
    }
    Vector2 extent = glm::ceil((high - low) / ExtentStep) * ExtentStep;
    const Vector2 texel = extent / static_cast<float>(shadowSize);
    // On the texel grid, so shadow edges do not crawl as the camera follows the player.
    low = glm::floor(low / texel) * texel;
    high = low + extent + texel;
    const float depthPad = 1.0f;
    const Matrix4 projection =
        glm::ortho(low.x, high.x, low.y, high.y, -sceneHigh.z - depthPad, -sceneLow.z + depthPad);
    view.enabled = true;
    view.viewProjection = projection * lightView;
    view.texelWorld = std::max(texel.x, texel.y);
    view.frustum = Frustum::FromMatrix(view.viewProjection);
    return view;
}

void Renderer::Gpu::DrawDepthMap(GLuint framebuffer, int size, const ShadowView& shadow, Pass pass,
                                 RenderStats& stats) {
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (shadow.enabled) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Faces towards the sun only (every part is closed, and planes face up): half the
        // triangles to fill. The slope-scaled offset keeps lit surfaces from shading
        // themselves (acne) without lifting shadows off their casters.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(shadowProgram.id);
        glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, &shadow.viewProjection[0][0]);
        DrawBatches(pass, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (flushInParts) {
        glFlush();  // the raster threads start on the map while the scene is submitted
        trianglesSinceFlush = 0;
    }
}

void Renderer::Gpu::DrawShadowMap(const ShadowView& shadow, RenderStats& stats) {
    DrawDepthMap(shadowFramebuffer, shadowSize, shadow, Pass::Shadow, stats);
}

void Renderer::Gpu::BakeStaticShadowsIfDue(Vector3 lightDirection, int64_t frame,
                                           RenderStats& stats) {
    const Vector3 direction = glm::normalize(lightDirection);
    const bool lost = static_cast<int>(keptCasters.size()) < bakedCasters;
    const bool turned = direction != bakedLightDirection;
    const bool due = !settledCasters.empty() && frame - lastBakeFrame >= BakeInterval;
    if (!lost && !turned && !due && !bakeNow) {
        return;
    }
    bakeNow = false;
    bakedLightDirection = direction;
    lastBakeFrame = frame;
    // Unique in the process: a renderer that starts again (a new window) must not take a
    // caster's mark from the old one's map for its own.
    static uint64_t lastGeneration = 0;
    bakeGeneration = ++lastGeneration;
    for (MeshRenderer* renderer : keptCasters) {
        renderer->RendererSettling().bake = bakeGeneration;
    }
    // The settled ones join the map; this frame they are in the live one as well, which
    // shades the same.
    for (const SettledCaster& settled : settledCasters) {
        batches[settled.batch].staticCasting.push_back(settled.copy);
        MeshRenderer::Settling& settling = settled.renderer->RendererSettling();
        settling.bake = bakeGeneration;
        settling.bakedCaster = settled.caster;
    }
    bakedCasters = static_cast<int>(keptCasters.size() + settledCasters.size());
    staticShadow = ShadowView{};
    if (bakedCasters == 0 || staticMapFailed) {
        return;  // nothing holds still: every shadow is live
    }
    if (staticShadowSize != StaticShadowMapSize) {
        if (!MakeDepthMap(staticShadowTexture, staticShadowFramebuffer, StaticShadowMapSize)) {
            staticMapFailed = true;
            return;
        }
        staticShadowSize = StaticShadowMapSize;
    }

    // Across the light, a shadow lies where its caster does: the box of the still casters in
    // the light's view is all the map needs. Receivers beyond it along the light read as lit
    // or shaded correctly, since the depth they compare is clamped to the map's range.
    const Vector3 up = std::abs(direction.y) > 0.99f ? Vec3::Forward : Vec3::Up;
    const Matrix4 lightView = glm::lookAt(Vector3(0.0f), direction, up);
    Vector3 low(1e30f);
    Vector3 high(-1e30f);
    upload.clear();
    drawOrder.clear();
    for (size_t index = 0; index < batches.size(); ++index) {
        Batch& batch = batches[index];
        batch.staticFirst = upload.size();
        for (const Candidate& copy : batch.staticCasting) {
            for (const Vector3& corner :
                 BoxCorners(copy.centre - copy.boxHalf, copy.centre + copy.boxHalf)) {
                const Vector3 inLight = Vector3(lightView * Vector4(corner, 1.0f));
                low = glm::min(low, inLight);
                high = glm::max(high, inLight);
            }
            upload.push_back(copy.data);
        }
        batch.staticCount = upload.size() - batch.staticFirst;
        if (batch.staticCount > 0) {
            drawOrder.push_back(index);
        }
    }
    const float pad = 0.25f;  // world units: the filter's reach at the map's edge
    const Matrix4 projection = glm::ortho(low.x - pad, high.x + pad, low.y - pad, high.y + pad,
                                          -high.z - 1.0f, -low.z + 1.0f);
    staticShadow.enabled = true;
    staticShadow.viewProjection = projection * lightView;
    staticShadow.texelWorld =
        std::max(high.x - low.x, high.y - low.y) / static_cast<float>(staticShadowSize);
    staticShadow.frustum = Frustum::FromMatrix(staticShadow.viewProjection);
    UploadInstances();
    DrawDepthMap(staticShadowFramebuffer, staticShadowSize, staticShadow, Pass::StaticShadow,
                 stats);
    ++stats.staticShadowBakes;
}

}  // namespace engine
