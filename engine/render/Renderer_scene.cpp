// The scene pass: mesh renderers gathered into one batch per model and level of detail,
// culled, their instances streamed into one buffer, and each batch drawn with one instanced
// call, tall things first so the floor they hide is not shaded. Particle bursts follow, one
// instanced draw each, blended over it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer_local.h"

namespace engine {

namespace {

// Gamma 2, as the shaders use for vertex colours and undo for display.
Vector3 LinearFromSrgb(Color color, float scale) {
    // Alpha is dropped and the clamp comes before the scale, so a colour stays within 0 to 1 while
    // an intensity above 1 can still brighten it. A channel of 0.5 at scale 2 gives 0.5 * 0.5 * 2
    // = 0.5.
    const Vector3 clamped = glm::clamp(Vector3(color), 0.0f, 1.0f);
    return clamped * clamped * scale;
}

// The largest stretch of a matrix's axes: a bounding sphere's radius grows by it.
float MaxScale(const Matrix4& matrix) {
    // Squared lengths are compared first, so one square root serves all three axes. Axes scaled by
    // 1, 3 and 2 give 3.
    return std::sqrt(std::max({glm::dot(Vector3(matrix[0]), Vector3(matrix[0])),
                               glm::dot(Vector3(matrix[1]), Vector3(matrix[1])),
                               glm::dot(Vector3(matrix[2]), Vector3(matrix[2]))}));
}

// Left squared because Gather only compares it with a threshold: its 1e-12 stands for an axis
// shrunk to a millionth of its length.
float MinScaleSquared(const Matrix4& matrix) {
    return std::min({glm::dot(Vector3(matrix[0]), Vector3(matrix[0])),
                     glm::dot(Vector3(matrix[1]), Vector3(matrix[1])),
                     glm::dot(Vector3(matrix[2]), Vector3(matrix[2]))});
}

// A caster whose world matrix has held this many frames in a row (half a second at 60 frames a
// second) is baked into the still casters' map: a settled item, a placed station.
constexpr int SettleFrames = 30;
// Receivers no thicker than this (world units) lie flat on the ground: floors, grass, pay points.
constexpr float FloorThickness = 0.06f;

// Drawn diameter, as a share of the screen's height, from which a copy gets level 0, and
// level 1; below, level 2. About 150 and 50 pixels of a 960-pixel screen.
constexpr float LodScreenShare[2] = {0.16f, 0.05f};

}  // namespace

// World to shadow-map texture coordinates and depth; without a map, a point every lookup
// reads as lit.
Matrix4 ShadowLookupMatrix(const ShadowView& view) {
    if (!view.enabled) {
        Matrix4 lit(0.0f);
        lit[3] = Vector4(0.5f, 0.5f, 0.0f, 1.0f);
        return lit;
    }
    const Matrix4 toTexture =
        glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
    return toTexture * view.viewProjection;
}

// About two texels of the coarser map: enough to clear acne on slopes, too little to detach
// shadows.
float NormalOffset(const ShadowView& live, const ShadowView& baked) {
    return 2.0f *
           std::max(live.enabled ? live.texelWorld : 0.0f, baked.enabled ? baked.texelWorld : 0.0f);
}

// A point is inside when -w <= x, y, z <= w in clip space. The left side, for example, is x + w >=
// 0, which is the matrix's last row plus its first row applied to the point. The planes come out
// as left, right, bottom, top, near, far.
Frustum Frustum::FromMatrix(const Matrix4& m) {
    // Rows of the matrix combined (Gribb and Hartmann); glm stores columns.
    const Matrix4 t = glm::transpose(m);
    Frustum frustum;
    frustum.planes[0] = t[3] + t[0];
    frustum.planes[1] = t[3] - t[0];
    frustum.planes[2] = t[3] + t[1];
    frustum.planes[3] = t[3] - t[1];
    frustum.planes[4] = t[3] + t[2];
    frustum.planes[5] = t[3] - t[2];
    // Unit normals make a plane's result a distance in world units, which IntersectsSphere needs
    // to compare it with a radius. A plane without a direction is left as it is rather than
    // divided by zero.
    for (Vector4& plane : frustum.planes) {
        const float length = glm::length(Vector3(plane));
        if (length > 0.0f) {
            plane /= length;
        }
    }
    return frustum;
}

// Errs towards keeping: a sphere beyond a corner of the frustum can pass all six planes while out
// of sight. That costs an instance but never drops a visible one.
bool Frustum::IntersectsSphere(Vector3 centre, float radius) const {
    for (const Vector4& plane : planes) {
        // With a radius of 2, a centre 1 unit outside a plane is kept because the sphere still
        // reaches in; at 3 units outside it is rejected.
        if (glm::dot(Vector3(plane), centre) + plane.w < -radius) {
            return false;
        }
    }
    return true;
}

// Uploads a mesh on first request and finds it by address afterwards. The vertices are not read
// again while the entry stands, so later edits to the same ModelMesh would not reach the GPU.
GpuMesh* Renderer::Gpu::MeshFor(const ModelMesh& source) {
    if (auto found = meshes.find(&source); found != meshes.end()) {
        return &found->second;
    }
    GpuMesh mesh;
    glGenVertexArrays(1, &mesh.vertexArray);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    const std::vector<ModelVertex>& vertices = source.vertices;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ModelVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = sizeof(ModelVertex);
    glEnableVertexAttribArray(Attribute::Position);
    glVertexAttribPointer(Attribute::Position, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ModelVertex, position)));
    glEnableVertexAttribArray(Attribute::Normal);
    glVertexAttribPointer(Attribute::Normal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(Attribute::Color);
    // Four bytes per colour, normalised: the shader reads 255 as 1.0.
    glVertexAttribPointer(Attribute::Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(ModelVertex, color)));
    // The model matrix and tint advance once per instance, not per vertex. Only the enabling and
    // the divisor are stored here; the pointers are set before each draw by DrawBatches and
    // DrawParticles, because they depend on where the instances landed in the buffer.
    for (GLuint slot = Attribute::ModelColumn0; slot <= Attribute::Tint; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
    }

    // Small models (nearly all) take 16-bit indices: half the index traffic.
    const std::vector<uint32_t>& indices = source.indices;
    // The index buffer binding belongs to the vertex array, so this must happen while that array
    // is bound; the draw calls then need no index buffer of their own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    // At 65535 vertices the highest index is 65534, which still fits in 16 bits.
    if (vertices.size() <= 0xFFFF) {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(narrow.size() * sizeof(uint16_t)), narrow.data(),
                     GL_STATIC_DRAW);
        mesh.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        mesh.indexType = GL_UNSIGNED_INT;
    }
    mesh.indexCount = static_cast<GLsizei>(indices.size());
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    CheckErrors("uploading a model");
    // References into an unordered_map survive rehashing, so a Batch can keep this address while
    // more meshes are added.
    return &meshes.emplace(&source, mesh).first->second;
}

// Finds or makes the batch for a mesh and shadow flag; one mesh can have two batches, one per
// flag. The reference is good only until the next call, which may grow the vector and move its
// elements.
Batch& Renderer::Gpu::BatchFor(const ModelMesh& mesh, bool receivesShadows) {
    // The size before the push is the index the new batch will get: with five batches, the sixth
    // is entered as 5. If the mesh is already known, the stored index is kept.
    auto [slot, added] = batchOfMesh[receivesShadows ? 1 : 0].try_emplace(&mesh, batches.size());
    if (added) {
        Batch batch;
        batch.source = &mesh;
        batch.mesh = MeshFor(mesh);
        batch.receivesShadows = receivesShadows;
        batches.push_back(std::move(batch));
    }
    return batches[slot->second];
}

void Renderer::Gpu::Gather(const std::vector<MeshRenderer*>& renderers, const DetailView& detail,
                           Vector3& sceneMin, Vector3& sceneMax, bool& anything) {
    for (Batch& batch : batches) {
        batch.seen.clear();
        batch.casting.clear();
        batch.staticCasting.clear();
        batch.topSum = 0.0f;
    }
    floors.clear();
    keptCasters.clear();
    settledCasters.clear();
    anything = false;
    const int64_t frame = Time::FrameCount();
    for (MeshRenderer* renderer : renderers) {
        const Model* model = renderer->GetModel();
        if (model == nullptr || !renderer->Enabled() || renderer->IsDestroyed() ||
            !renderer->Owner().ActiveInHierarchy() || model->Indices().empty()) {
            continue;
        }
        const Matrix4 matrix = renderer->GetTransform().LocalToWorldMatrix();
        // By frames of the game, not draws: a screenshot draws the same frame again.
        MeshRenderer::Settling& settling = renderer->RendererSettling();
        if (settling.matrix != matrix) {
            settling.matrix = matrix;
            settling.sinceFrame = frame;
            settling.bake = 0;  // its baked shadow is somewhere else now
        }
        if (MinScaleSquared(matrix) < 1e-12f) {
            continue;  // scaled to nothing (an item popping in): invisible, and no normals
        }
        Candidate copy{InstanceData{matrix, renderer->Tint()},
                       Vector3(matrix * Vector4(model->BoundsCenter(), 1.0f)),
                       model->BoundsRadius() * MaxScale(matrix), 0.0f, Vector3(0.0f)};
        // Coarser levels for copies that cover little of the screen.
        const float depth = -(detail.view * Vector4(copy.centre, 1.0f)).z;
        const float share = depth > copy.radius
                                ? 2.0f * copy.radius * detail.screenShareOfMetreAtOne / depth
                                : LodScreenShare[0];
        const int level = share >= LodScreenShare[0] ? 0 : share >= LodScreenShare[1] ? 1 : 2;

        // The copy's world box: tighter than its sphere, for the shadow fit and draw order.
        const Vector3 halfExtents = (model->BoundsMax() - model->BoundsMin()) * 0.5f;
        const Vector3 boxCentre = copy.centre;
        Vector3 boxHalf(0.0f);
        for (int axis = 0; axis < 3; ++axis) {
            boxHalf[axis] = std::abs(matrix[0][axis]) * halfExtents.x +
                            std::abs(matrix[1][axis]) * halfExtents.y +
                            std::abs(matrix[2][axis]) * halfExtents.z;
        }

        // Flat receivers skip the lookup: the ground pass darkens them where shadows fall.
        const bool flat = boxHalf.y * 2.0f <= FloorThickness;
        const bool receives = renderer->ReceiveShadows() && !flat;
        if (renderer->ReceiveShadows() && flat) {
            floors.push_back(FloorPiece{boxCentre - boxHalf, boxCentre + boxHalf});
        }
        Batch& seen = BatchFor(model->Lod(level), receives);
        // Tall things (nearer a camera that looks down) go before the floor they hide.
        copy.top = boxCentre.y + boxHalf.y;
        copy.boxHalf = boxHalf;
        seen.topSum += copy.top;
        seen.seen.push_back(copy);
        if (renderer->CastShadows()) {
            // A coarse stand-in: the shadow map's texels blur detail anyway.
            const ModelMesh& caster = model->ShadowLod();
            if (!caster.indices.empty()) {
                Batch& batch = BatchFor(caster, receives);
                if (settling.bake != 0 && settling.bake == bakeGeneration &&
                    settling.bakedCaster == &caster) {
                    batch.staticCasting.push_back(copy);
                    keptCasters.push_back(renderer);
                } else {
                    batch.casting.push_back(copy);
                    if (frame - settling.sinceFrame >= SettleFrames) {
                        settledCasters.push_back(SettledCaster{
                            static_cast<size_t>(&batch - batches.data()), copy, renderer, &caster});
                    }
                }
            }
        }
        if (!anything) {
            sceneMin = boxCentre - boxHalf;
            sceneMax = boxCentre + boxHalf;
            anything = true;
        } else {
            sceneMin = glm::min(sceneMin, boxCentre - boxHalf);
            sceneMax = glm::max(sceneMax, boxCentre + boxHalf);
        }
    }
}

void Renderer::Gpu::SunlitReceiversSkipTheMap(const Matrix4& cells) {
    // The light looks along one direction, so a caster can only shade what lies behind it on
    // the light's view: mark the cells of that view its world box covers. Casters off the
    // view land on its edge cells, which errs towards looking up.
    constexpr int Cells = 64;
    std::array<uint64_t, Cells> shaded{};
    const Matrix4& toLight = cells;  // orthographic: clip x, y are linear
    struct CellBox {
        int x0, x1, y0, y1;
    };
    auto cellsOf = [&](const Candidate& copy) {
        const Vector4 clip = toLight * Vector4(copy.centre, 1.0f);
        auto cell = [](float at) {
            return static_cast<int>(std::floor((at + 1.0f) * 0.5f * static_cast<float>(Cells)));
        };
        // The world box's extent across the light's view.
        const Vector3 extent = copy.boxHalf;
        const Vector2 half(std::abs(toLight[0][0]) * extent.x + std::abs(toLight[1][0]) * extent.y +
                               std::abs(toLight[2][0]) * extent.z,
                           std::abs(toLight[0][1]) * extent.x + std::abs(toLight[1][1]) * extent.y +
                               std::abs(toLight[2][1]) * extent.z);
        return CellBox{
            std::max(0, cell(clip.x - half.x)), std::min(Cells - 1, cell(clip.x + half.x)),
            std::max(0, cell(clip.y - half.y)), std::min(Cells - 1, cell(clip.y + half.y))};
    };
    auto columns = [](const CellBox& box) {
        const int width = box.x1 - box.x0 + 1;
        return (width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1) << box.x0;
    };
    auto mark = [&](const Candidate& copy) {
        const CellBox box = cellsOf(copy);
        if (box.x0 <= box.x1) {
            for (int row = box.y0; row <= box.y1; ++row) {
                shaded[static_cast<size_t>(row)] |= columns(box);
            }
        }
    };
    for (const Batch& batch : batches) {
        std::for_each(batch.casting.begin(), batch.casting.end(), mark);
        std::for_each(batch.staticCasting.begin(), batch.staticCasting.end(), mark);
    }
    auto inShade = [&](const Candidate& copy) {
        const CellBox box = cellsOf(copy);
        if (box.x0 > box.x1) {
            return false;  // off the map, which reads as lit
        }
        for (int row = box.y0; row <= box.y1; ++row) {
            if ((shaded[static_cast<size_t>(row)] & columns(box)) != 0) {
                return true;
            }
        }
        return false;
    };
    const size_t count = batches.size();
    for (size_t index = 0; index < count; ++index) {
        if (!batches[index].receivesShadows || batches[index].seen.empty()) {
            continue;
        }
        // May add a batch: take references after.
        const size_t twin =
            static_cast<size_t>(&BatchFor(*batches[index].source, false) - batches.data());
        Batch& batch = batches[index];
        Batch& sunlit = batches[twin];
        auto kept = batch.seen.begin();
        for (const Candidate& copy : batch.seen) {
            if (inShade(copy)) {
                *kept++ = copy;
            } else {
                sunlit.seen.push_back(copy);
                sunlit.topSum += copy.top;
                batch.topSum -= copy.top;
            }
        }
        batch.seen.erase(kept, batch.seen.end());
    }
}

void Renderer::Gpu::Cull(const Frustum& camera, const ShadowView& shadow) {
    upload.clear();
    drawOrder.clear();
    // The baked map's view spans every still caster, so its cells place them all.
    if (staticShadow.enabled || shadow.enabled) {
        SunlitReceiversSkipTheMap(staticShadow.enabled ? staticShadow.viewProjection
                                                       : shadow.viewProjection);
    }
    for (size_t index = 0; index < batches.size(); ++index) {
        Batch& batch = batches[index];
        batch.sceneFirst = upload.size();
        for (const Candidate& copy : batch.seen) {
            if (camera.IntersectsSphere(copy.centre, copy.radius)) {
                upload.push_back(copy.data);
            }
        }
        batch.sceneCount = upload.size() - batch.sceneFirst;
        batch.shadowFirst = upload.size();
        if (shadow.enabled) {
            for (const Candidate& copy : batch.casting) {
                if (shadow.frustum.IntersectsSphere(copy.centre, copy.radius)) {
                    upload.push_back(copy.data);
                }
            }
        }
        batch.shadowCount = upload.size() - batch.shadowFirst;
        if (batch.sceneCount + batch.shadowCount > 0) {
            drawOrder.push_back(index);
        }
    }
    auto meanTop = [this](size_t index) {
        const Batch& batch = batches[index];
        return batch.topSum / static_cast<float>(std::max<size_t>(batch.seen.size(), 1));
    };
    std::stable_sort(drawOrder.begin(), drawOrder.end(), [&](size_t a, size_t b) {
        if (batches[a].receivesShadows != batches[b].receivesShadows) {
            return batches[b].receivesShadows;
        }
        return meanTop(a) > meanTop(b);
    });
}

void Renderer::Gpu::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A fresh store each frame: the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)),
                 upload.empty() ? nullptr : upload.data(), GL_STREAM_DRAW);
}

void Renderer::Gpu::FlushIfDue(int64_t triangles) {
    // About a raster thread's millisecond of triangles per part: enough to keep the threads
    // fed, few enough that each part's tile loads and stores stay cheap.
    constexpr int64_t TrianglesPerPart = 8000;
    // The count runs on across passes and starts again from zero after a flush: two draws of 5000
    // triangles flush once, after the second, and the extra 2000 are not carried over.
    trianglesSinceFlush += triangles;
    if (flushInParts && trianglesSinceFlush >= TrianglesPerPart) {
        glFlush();
        trianglesSinceFlush = 0;
    }
}

void Renderer::Gpu::DrawBatches(Pass pass, RenderStats& stats) {
    const bool shadowPass = pass == Pass::Shadow || pass == Pass::StaticShadow;
    for (const size_t index : drawOrder) {
        const Batch& batch = batches[index];
        if (!shadowPass && batch.receivesShadows != (pass == Pass::Shadowed)) {
            continue;
        }
        const size_t first = pass == Pass::StaticShadow ? batch.staticFirst
                             : shadowPass               ? batch.shadowFirst
                                                        : batch.sceneFirst;
        const size_t count = pass == Pass::StaticShadow ? batch.staticCount
                             : shadowPass               ? batch.shadowCount
                                                        : batch.sceneCount;
        if (count == 0) {
            continue;
        }
        glBindVertexArray(batch.mesh->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // OpenGL ES 3.0 has no base instance: point the instance attributes at this range.
        const size_t base = first * sizeof(InstanceData);
        constexpr GLsizei stride = sizeof(InstanceData);
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(Attribute::ModelColumn0 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + column * sizeof(Vector4)));
        }
        glVertexAttribPointer(Attribute::Tint, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, tint)));
        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, batch.mesh->indexType,
                                nullptr, static_cast<GLsizei>(count));
        ++stats.drawCalls;
        const int64_t triangles =
            static_cast<int64_t>(batch.mesh->indexCount / 3) * static_cast<int64_t>(count);
        stats.triangles += triangles;
        FlushIfDue(triangles);
        if (shadowPass) {
            ++stats.shadowDrawCalls;
            if (pass == Pass::Shadow) {
                stats.liveCasters += static_cast<int>(count);
            }
        } else {
            stats.instances += static_cast<int>(count);
        }
    }
    glBindVertexArray(0);
}

void Renderer::Gpu::BindShadowMaps() {
    // Before the first bake, any depth texture does: the lookup matrix reads it as lit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, staticShadowTexture != 0 ? staticShadowTexture : shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
}

void Renderer::Gpu::UnbindShadowMaps() {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::Gpu::DrawScene(const Camera& camera, const DirectionalLight::Settings& light,
                              const ShadowView& shadow, ShadowFilter filter, int width, int height,
                              RenderStats& stats) {
    glViewport(0, 0, width, height);
    const Color background = camera.backgroundColor;
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our world is left-handed (x right, y up, z forward): outward faces turn clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    const Matrix4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Matrix4 lightMatrix = ShadowLookupMatrix(shadow);
    const Matrix4 staticLightMatrix = ShadowLookupMatrix(staticShadow);
    const Vector3 cameraPosition = camera.GetTransform().Position();
    const Vector3 toLight = -glm::normalize(light.direction);
    const Vector3 lightColor = LinearFromSrgb(light.color, light.intensity);
    const Vector3 sky = LinearFromSrgb(light.ambientSkyColor, light.ambientIntensity);
    const Vector3 ground = LinearFromSrgb(light.ambientGroundColor, light.ambientIntensity);
    const float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
    const float staticTexel =
        staticShadowSize > 0 ? 1.0f / static_cast<float>(staticShadowSize) : 0.0f;
    const bool anyShadow = shadow.enabled || staticShadow.enabled;
    auto usePass = [&](int variant) {
        const ScenePass& pass = scenePasses[static_cast<size_t>(variant)];
        const SceneUniforms& scene = pass.uniforms;
        glUseProgram(pass.program.id);
        glUniformMatrix4fv(scene.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glUniformMatrix4fv(scene.lightViewProjection, 1, GL_FALSE, &lightMatrix[0][0]);
        glUniform3fv(scene.cameraPosition, 1, &cameraPosition[0]);
        glUniform3fv(scene.toLight, 1, &toLight[0]);
        glUniform3fv(scene.lightColor, 1, &lightColor[0]);
        glUniform3fv(scene.skyAmbient, 1, &sky[0]);
        glUniform3fv(scene.groundAmbient, 1, &ground[0]);
        glUniform2f(scene.shadowTexel, texel, texel);
        glUniformMatrix4fv(scene.staticLightViewProjection, 1, GL_FALSE, &staticLightMatrix[0][0]);
        glUniform2f(scene.staticShadowTexel, staticTexel, staticTexel);
        glUniform1i(scene.staticShadowMap, 1);
        glUniform1f(scene.shadowStrength,
                    variant != 0 ? std::clamp(light.shadowStrength, 0.0f, 1.0f) : 0.0f);
        // About two texels: enough to clear acne on slopes, too little to detach shadows.
        glUniform1f(scene.normalOffset, variant != 0 ? NormalOffset(shadow, staticShadow) : 0.0f);
        glUniform1f(scene.rimStrength, 0.22f);
        glUniform1i(scene.shadowMap, 0);
    };

    // Copies that ignore shadows first, without the map bound: a software rasteriser can go
    // on drawing the map meanwhile, where a draw that reads it would wait for it.
    usePass(0);
    DrawBatches(Pass::Unshadowed, stats);
    const int variant = !anyShadow ? 0 : filter == ShadowFilter::Fast ? 1 : 2;
    if (variant != 0) {
        usePass(variant);
        BindShadowMaps();
    }
    const int unshadowed = stats.instances;
    DrawBatches(Pass::Shadowed, stats);
    if (variant != 0) {
        stats.shadowedInstances += stats.instances - unshadowed;
    }
    UnbindShadowMaps();
    glDisable(GL_CULL_FACE);
}

// Runs after DrawScene, whose depth buffer hides the pieces behind solid things. All bursts are
// gathered first so that one upload serves every draw.
void Renderer::Gpu::DrawParticles(const std::vector<ParticleBurst*>& bursts, const Camera& camera,
                                  const DirectionalLight::Settings& light, const Frustum& frustum,
                                  RenderStats& stats) {
    particleUpload.clear();
    particleRanges.clear();
    for (const ParticleBurst* burst : bursts) {
        if (!burst->IsPlaying() || burst->IsDestroyed() || !burst->IsActiveAndEnabled() ||
            burst->PieceModel().Indices().empty()) {
            continue;
        }
        const Vector3 centre = (burst->BoundsMin() + burst->BoundsMax()) * 0.5f;
        // Half the box's diagonal, so the sphere encloses the box: a 2 by 2 by 1 box has a
        // diagonal of 3 and a radius of 1.5.
        const float radius = glm::length(burst->BoundsMax() - burst->BoundsMin()) * 0.5f;
        if (!frustum.IntersectsSphere(centre, radius)) {
            continue;
        }
        // Only the start is stored; the end follows from the next entry. A burst whose pieces are
        // all skipped leaves an empty range.
        particleRanges.emplace_back(burst, particleUpload.size());
        for (const ParticleBurst::Piece& piece : burst->Pieces()) {
            if (!piece.Alive() || piece.color.a <= 0.0f || piece.size <= 0.0f) {
                continue;
            }
            // Read from right to left: the piece is scaled, then turned about its own origin, then
            // moved into place.
            const Matrix4 matrix = glm::translate(Matrix4(1.0f), piece.position) *
                                   glm::mat4_cast(piece.rotation) *
                                   glm::scale(Matrix4(1.0f), Vector3(piece.size));
            particleUpload.push_back(InstanceData{matrix, piece.color});
        }
    }
    // Leaves before any GL state is touched.
    if (particleUpload.empty()) {
        return;
    }
    if (particleBuffer == 0) {
        glGenBuffers(1, &particleBuffer);
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(particleUpload.size() * sizeof(InstanceData)),
                 particleUpload.data(), GL_STREAM_DRAW);

    const Matrix4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Vector3 cameraPosition = camera.GetTransform().Position();
    const Vector3 toLight = -glm::normalize(light.direction);
    const Vector3 lightColor = LinearFromSrgb(light.color, light.intensity);
    const Vector3 sky = LinearFromSrgb(light.ambientSkyColor, light.ambientIntensity);
    const Vector3 ground = LinearFromSrgb(light.ambientGroundColor, light.ambientIntensity);
    glUseProgram(particleProgram.id);
    glUniformMatrix4fv(particleUniforms.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3fv(particleUniforms.cameraPosition, 1, &cameraPosition[0]);
    glUniform3fv(particleUniforms.toLight, 1, &toLight[0]);
    glUniform3fv(particleUniforms.lightColor, 1, &lightColor[0]);
    glUniform3fv(particleUniforms.skyAmbient, 1, &sky[0]);
    glUniform3fv(particleUniforms.groundAmbient, 1, &ground[0]);
    // Fading pieces must not hide the ones behind them; the framebuffer's alpha stays as the
    // scene left it.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // A piece with alpha 0.25 adds a quarter of its colour to three quarters of what is there. The
    // second pair of factors ignores the piece's alpha and keeps the stored one.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

    for (size_t range = 0; range < particleRanges.size(); ++range) {
        const size_t first = particleRanges[range].second;
        // With starts 0, 30 and 30 and 50 pieces in all, the counts are 30, 0 and 20; the empty
        // middle range is skipped.
        const size_t end = range + 1 < particleRanges.size() ? particleRanges[range + 1].second
                                                             : particleUpload.size();
        if (end == first) {
            continue;
        }
        const GpuMesh* mesh = MeshFor(particleRanges[range].first->PieceModel().Lod(0));
        glBindVertexArray(mesh->vertexArray);
        // Bound after MeshFor on purpose: a first upload there leaves the mesh's own vertex buffer
        // bound, and the pointers below would then read vertices as instances.
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
        const size_t base = first * sizeof(InstanceData);
        constexpr GLsizei stride = sizeof(InstanceData);
        // A piece's mesh may also be a scene model's, sharing one vertex array. That works because
        // both draw paths set these pointers again before every draw.
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(Attribute::ModelColumn0 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + column * sizeof(Vector4)));
        }
        glVertexAttribPointer(Attribute::Tint, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, tint)));
        const auto count = static_cast<GLsizei>(end - first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, mesh->indexType, nullptr, count);
        ++stats.drawCalls;
        ++stats.particleDrawCalls;
        stats.particles += count;
        const int64_t triangles = static_cast<int64_t>(mesh->indexCount / 3) * count;
        stats.triangles += triangles;
        FlushIfDue(triangles);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Clearing depth obeys this mask, and DrawScene clears before it sets the mask itself. Left
    // off, the next frame would keep this frame's depth.
    glDepthMask(GL_TRUE);
}

}  // namespace engine
