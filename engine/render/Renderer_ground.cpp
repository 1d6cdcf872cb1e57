// The ground pass: flat receivers (floors, grass, pay points) are drawn with the plain lit
// program, and afterwards only the parts of them a caster's shadow may reach are drawn again as
// patches that multiply what is there by the shadow. Most of the screen is floor and most of
// the floor is in sun, so most pixels never look a shadow up.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Camera.h"
#include "engine/render/Renderer_local.h"

namespace engine {

namespace {

// Cells of the ground grid a caster's shadow is marked in: coarse enough to mark quickly,
// fine enough that patches hug the shadows.
constexpr float GroundCell = 0.25f;   // world units, at least
constexpr int MostGroundCells = 512;  // a side
// Around a caster's footprint: the filter's reach and the receivers' lift off the ground.
constexpr float FootprintPad = 0.15f;  // world units
// The floor's colour the shadow factor is worked out for: near the game's pale floors; on
// darker ground the factor differs by a few display levels at most.
constexpr float TypicalFloorAlbedo = 0.81f;  // linear, sRGB 0.9

// Gamma 2 with the shoulder, as the scene shader's ToDisplay.
float ToDisplay(float linear) {
    const float shaped = linear / (1.0f + 0.18f * linear);
    return std::sqrt(std::clamp(shaped * 1.18f, 0.0f, 1.0f));
}

float LinearFromSrgb(float value, float scale) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return clamped * clamped * scale;
}

}  // namespace

bool Renderer::Gpu::CreateGroundBuffers() {
    glGenVertexArrays(1, &groundVertexArray);
    glGenBuffers(1, &groundCornerBuffer);
    glGenBuffers(1, &groundPatchBuffer);
    glBindVertexArray(groundVertexArray);
    const float corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, groundCornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, groundPatchBuffer);
    constexpr GLsizei stride = sizeof(GroundPatch);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GroundPatch, rect)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GroundPatch, height)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

void Renderer::Gpu::CutGroundPatches(const Frustum& camera, Vector3 lightDirection) {
    groundPatches.clear();
    livePatches.clear();
    firstLivePatch = 0;
    if (floors.empty()) {
        return;
    }
    // The floor in view, and the grid over it.
    Vector2 low(1e30f);
    Vector2 high(-1e30f);
    float lowestTop = 1e30f;
    size_t kept = 0;
    for (const FloorPiece& piece : floors) {
        const Vector3 centre = (piece.low + piece.high) * 0.5f;
        if (!camera.IntersectsSphere(centre, glm::length(piece.high - centre))) {
            continue;
        }
        floors[kept++] = piece;
        low = glm::min(low, Vector2(piece.low.x, piece.low.z));
        high = glm::max(high, Vector2(piece.high.x, piece.high.z));
        lowestTop = std::min(lowestTop, piece.high.y);
    }
    floors.resize(kept);
    if (floors.empty()) {
        return;
    }
    const Vector2 extent = high - low;
    const float cell = std::max(GroundCell, std::max(extent.x, extent.y) / MostGroundCells);
    const int columns = std::max(1, static_cast<int>(std::ceil(extent.x / cell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(extent.y / cell)));
    const int words = (columns + 63) / 64;
    stillCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(words), 0);
    liveCells.assign(stillCells.size(), 0);
    auto column = [&](float x) {
        return std::clamp(static_cast<int>(std::floor((x - low.x) / cell)), 0, columns - 1);
    };
    auto row = [&](float z) {
        return std::clamp(static_cast<int>(std::floor((z - low.y) / cell)), 0, rows - 1);
    };
    // 0: in sun whatever moves; 1: only still casters' shadows fall here; 2: movers' too.
    auto kindOf = [&](int r, int c) {
        const size_t word = static_cast<size_t>(r * words + c / 64);
        const int bit = c % 64;
        return (liveCells[word] >> bit & 1u) != 0 ? 2 : (stillCells[word] >> bit & 1u) != 0 ? 1 : 0;
    };

    // A caster's shadow on the ground lies between its box and the box slid along the light
    // down to the lowest floor: every floor at or above that height is inside the span.
    const Vector3 direction = glm::normalize(lightDirection);
    const bool grazing = direction.y > -0.05f;  // a sun at the horizon: shadows run off anywhere
    auto mark = [&](std::vector<uint64_t>& cells, const Candidate& copy) {
        const Vector3 boxLow = copy.centre - copy.boxHalf;
        const Vector3 boxHigh = copy.centre + copy.boxHalf;
        Vector2 from(boxLow.x, boxLow.z);
        Vector2 to(boxHigh.x, boxHigh.z);
        if (grazing) {
            from = low;
            to = high;
        } else {
            const Vector2 along(direction.x / -direction.y, direction.z / -direction.y);
            for (float y : {boxLow.y, boxHigh.y}) {
                const Vector2 slide = along * std::max(y - lowestTop, 0.0f);
                from = glm::min(from, Vector2(boxLow.x, boxLow.z) + slide);
                to = glm::max(to, Vector2(boxHigh.x, boxHigh.z) + slide);
            }
        }
        from -= FootprintPad;
        to += FootprintPad;
        if (to.x < low.x || to.y < low.y || from.x > high.x || from.y > high.y) {
            return;
        }
        const int c0 = column(from.x);
        const int c1 = column(to.x);
        for (int r = row(from.y); r <= row(to.y); ++r) {
            for (int c = c0; c <= c1; ++c) {
                cells[static_cast<size_t>(r * words + c / 64)] |= uint64_t{1} << (c % 64);
            }
        }
    };
    for (const Batch& batch : batches) {
        for (const Candidate& copy : batch.casting) {
            mark(liveCells, copy);
        }
        for (const Candidate& copy : batch.staticCasting) {
            mark(stillCells, copy);
        }
    }

    // Each floor piece cut to the marked cells, a run of cells along a row at a time.
    for (const FloorPiece& piece : floors) {
        const int c0 = column(piece.low.x);
        const int c1 = column(piece.high.x);
        for (int r = row(piece.low.z); r <= row(piece.high.z); ++r) {
            const float z0 = std::max(piece.low.z, low.y + static_cast<float>(r) * cell);
            const float z1 = std::min(piece.high.z, low.y + static_cast<float>(r + 1) * cell);
            for (int c = c0; c <= c1; ++c) {
                const int kind = kindOf(r, c);
                if (kind == 0) {
                    continue;
                }
                const int first = c;
                while (c + 1 <= c1 && kindOf(r, c + 1) == kind) {
                    ++c;
                }
                const float x0 = std::max(piece.low.x, low.x + static_cast<float>(first) * cell);
                const float x1 = std::min(piece.high.x, low.x + static_cast<float>(c + 1) * cell);
                if (x1 > x0 && z1 > z0) {
                    (kind == 2 ? livePatches : groundPatches)
                        .push_back(GroundPatch{Vector4(x0, z0, x1, z1), piece.high.y});
                }
            }
        }
    }
    firstLivePatch = groundPatches.size();
    groundPatches.insert(groundPatches.end(), livePatches.begin(), livePatches.end());
}

void Renderer::Gpu::DrawGroundPatches(const Camera& camera, const DirectionalLight::Settings& light,
                                      const ShadowView& shadow, ShadowFilter filter,
                                      RenderStats& stats) {
    if (groundPatches.empty() || (!shadow.enabled && !staticShadow.enabled)) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, groundPatchBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(groundPatches.size() * sizeof(GroundPatch)),
                 groundPatches.data(), GL_STREAM_DRAW);

    // What the scene shader gives an upward face in shadow, over what it gives it in sun.
    const Vector3 toLight = -glm::normalize(light.direction);
    const float strength = std::clamp(light.shadowStrength, 0.0f, 1.0f);
    const float direct = std::max(toLight.y, 0.0f);
    Vector3 factor(1.0f);
    for (int channel = 0; channel < 3; ++channel) {
        const float sky = LinearFromSrgb(light.ambientSkyColor[channel], light.ambientIntensity);
        const float sun = LinearFromSrgb(light.color[channel], light.intensity) * direct;
        const float lit = ToDisplay(TypicalFloorAlbedo * (sky + sun));
        const float shaded = ToDisplay(TypicalFloorAlbedo * (sky + sun * (1.0f - strength)));
        factor[channel] = lit > 0.0f ? shaded / lit : 1.0f;
    }

    const size_t firstVariant = filter == ShadowFilter::Fast ? 0 : 2;
    const Matrix4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Matrix4 liveMatrix = ShadowLookupMatrix(shadow);
    const Matrix4 staticMatrix = ShadowLookupMatrix(staticShadow);
    const float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
    const float staticTexel =
        staticShadowSize > 0 ? 1.0f / static_cast<float>(staticShadowSize) : 0.0f;
    BindShadowMaps();

    // On the floor already drawn, pulled towards the camera so the floor's own depth passes,
    // and hidden wherever something stands in front of it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
    glBindVertexArray(groundVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, groundPatchBuffer);
    const size_t ends[2] = {firstLivePatch, groundPatches.size()};
    for (size_t range = 0; range < 2; ++range) {
        const size_t first = range == 0 ? 0 : firstLivePatch;
        const auto count = static_cast<GLsizei>(ends[range] - first);
        if (count == 0) {
            continue;
        }
        const GroundPass& pass = groundPasses[firstVariant + range];
        const GroundUniforms& uniforms = pass.uniforms;
        glUseProgram(pass.program.id);
        glUniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glUniformMatrix4fv(uniforms.lightViewProjection, 1, GL_FALSE, &liveMatrix[0][0]);
        glUniformMatrix4fv(uniforms.staticLightViewProjection, 1, GL_FALSE, &staticMatrix[0][0]);
        glUniform2f(uniforms.shadowTexel, texel, texel);
        glUniform2f(uniforms.staticShadowTexel, staticTexel, staticTexel);
        glUniform1f(uniforms.normalOffset, NormalOffset(shadow, staticShadow));
        glUniform1i(uniforms.shadowMap, 0);
        glUniform1i(uniforms.staticShadowMap, 1);
        glUniform3fv(uniforms.shadowFactor, 1, &factor[0]);
        // OpenGL ES 3.0 has no base instance: point the patch attributes at this range.
        const size_t base = first * sizeof(GroundPatch);
        constexpr GLsizei stride = sizeof(GroundPatch);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(GroundPatch, rect)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(GroundPatch, height)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        ++stats.drawCalls;
        stats.triangles += 2 * static_cast<int64_t>(count);
        stats.groundShadowPatches += count;
        FlushIfDue(2 * static_cast<int64_t>(count));
    }

    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    UnbindShadowMaps();
}

}  // namespace engine
