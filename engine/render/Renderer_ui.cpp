// The interface pass: the UI's draw list in order, alpha blended, textures uploaded when their
// version changes; and the statistics overlay, a line of bitmap text on a dark strip.
#include <stb/stb_easy_font.h>  // required for the overlay's text, made of plain quads

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Renderer_local.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

// Creates the vertex array, its two buffers and the white texture once, for DrawUi to refill and
// draw from. The result comes from glGetError, so an error still pending from earlier calls would
// also make it false.
bool Renderer::Gpu::CreateUiBuffers() {
    glGenVertexArrays(1, &uiVertexArray);
    glGenBuffers(1, &uiVertexBuffer);
    glGenBuffers(1, &uiIndexBuffer);
    glBindVertexArray(uiVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer);
    // The vertex array remembers its index buffer, so DrawUi gets this one back by binding the
    // array alone. The vertex buffer is remembered only through the attribute pointers set below,
    // which is why DrawUi binds it again before uploading.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer);
    // Locations 0, 1 and 2 and their 2, 2 and 4 floats must agree with the inputs of
    // UiVertexShader and the fields of UiVertex.
    constexpr GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // Plain-colour commands sample this, so one program serves both kinds.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

// Finds the GL texture for an interface texture id, uploading pixels only when needed. Id 0 means
// plain colour, or the texture DrawStretched has lent through overrideTexture. An upload changes
// the bound texture, so the caller binds the result itself.
GLuint Renderer::Gpu::TextureFor(uint32_t id) {
    if (id == 0) {
        return overrideTexture != 0 ? overrideTexture : whiteTexture;
    }
    const UiTexture* source = FindUiTexture(id);
    // The pixel count is checked because the upload reads width x height x 4 bytes whatever the
    // vector holds: 64 x 32 needs exactly 8192.
    if (source == nullptr || source->width <= 0 || source->height <= 0 ||
        source->rgba.size() !=
            static_cast<size_t>(source->width) * static_cast<size_t>(source->height) * 4) {
        // One flag serves all ids, so the log gets a single line and not one per frame.
        if (!warnedBadUiTexture) {
            warnedBadUiTexture = true;
            Log::Warning("The interface drew with texture " + std::to_string(id) +
                         ", which is missing or not width x height RGBA pixels; those parts are "
                         "drawn untextured.");
        }
        return whiteTexture;
    }
    UiTextureEntry& entry = uiTextures[id];
    // Set before the early return, so a texture that needs no upload still counts as used in
    // DrawUi's sweep.
    entry.used = true;
    if (entry.texture != 0 && entry.version == source->version && entry.width == source->width &&
        entry.height == source->height) {
        return entry.texture;
    }
    if (entry.texture == 0) {
        glGenTextures(1, &entry.texture);
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A new version at the same size overwrites the existing storage. A new size needs new
    // storage, and the filters are set along with it: the default minifying filter expects
    // mipmaps, and none are made here.
    if (entry.width == source->width && entry.height == source->height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, source->width, source->height, GL_RGBA,
                        GL_UNSIGNED_BYTE, source->rgba.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->width, source->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, source->rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Recorded after the upload, so the next call with the same version and size returns early.
    entry.version = source->version;
    entry.width = source->width;
    entry.height = source->height;
    return entry.texture;
}

// Positions and clip rectangles are in window units, while width and height are the target's
// pixels. The whole list is uploaded on each call and drawn in command order, since later commands
// blend over earlier ones. Depth test, culling, blending and scissor are all off on return, so a
// following pass must enable what it needs.
void Renderer::Gpu::DrawUi(const UiDrawList& list, Vector2 windowSize, int width, int height,
                           RenderStats& stats) {
    if (list.commands.empty() || list.vertices.empty() || windowSize.x <= 0.0f ||
        windowSize.y <= 0.0f) {
        return;
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque. Drawing alpha 0.5 over 1
    // gives 0.5 + 1 x 0.5 = 1; with the colour factors it would be 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram.id);
    glUniform2f(uiScreenSize, windowSize.x, windowSize.y);
    glUniform1i(uiTexture, 0);
    glActiveTexture(GL_TEXTURE0);

    // Must be bound before the index upload, because the index buffer binding comes from this
    // vertex array.
    glBindVertexArray(uiVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    // Clip rectangles come in window pixels from the top; the scissor wants drawable pixels
    // from the bottom.
    const float scaleX = static_cast<float>(width) / windowSize.x;
    const float scaleY = static_cast<float>(height) / windowSize.y;
    // Starts a mark and sweep: TextureFor marks what this list draws, and the loop at the end
    // looks at the rest.
    for (auto& [id, entry] : uiTextures) {
        entry.used = false;
    }
    for (const UiDrawCommand& command : list.commands) {
        // Skips empty commands and those that would read past the index list. The sum is widened
        // first so that large 32-bit values do not wrap.
        if (command.indexCount == 0 ||
            static_cast<size_t>(command.firstIndex) + command.indexCount > list.indices.size()) {
            continue;
        }
        // A width of zero means no clipping, which is what the overlay and the stretched picture
        // pass.
        if (command.clipRect.z > 0.0f) {
            const int x = static_cast<int>(std::floor(command.clipRect.x * scaleX));
            const int top = static_cast<int>(std::floor(command.clipRect.y * scaleY));
            const int w = static_cast<int>(std::ceil(command.clipRect.z * scaleX));
            const int h = static_cast<int>(std::ceil(command.clipRect.w * scaleY));
            glEnable(GL_SCISSOR_TEST);
            // With a 400 x 300 window on an 800 x 600 target, a clip of (10, 20, 100, 50) becomes
            // x 20, top 40, 200 x 100, and its lower edge is 600 - 40 - 100 = 460. Negative sizes
            // are raised to 0 because GL rejects them.
            glScissor(x, height - top - h, std::max(w, 0), std::max(h, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(command.textureId));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(command.firstIndex * sizeof(uint32_t)));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
        stats.triangles += command.indexCount / 3;
    }
    // Textures the interface no longer has (a closed atlas) are let go.
    for (auto entry = uiTextures.begin(); entry != uiTextures.end();) {
        // Being unused is not enough: the overlay's own list uses no interface textures, and
        // dropping the others then would force them to be uploaded again.
        if (!entry->second.used && FindUiTexture(entry->first) == nullptr) {
            glDeleteTextures(1, &entry->second.texture);
            entry = uiTextures.erase(entry);
        } else {
            ++entry;
        }
    }
    // A scissor left on would also limit later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Lays the text out with stb_easy_font, rebuilds its quads as an interface list and hands that to
// DrawUi, so it is counted in the interface's statistics.
void Renderer::Gpu::DrawOverlay(const std::string& text, Vector2 windowSize, int width, int height,
                                RenderStats& stats) {
    // The bitmap font is 7 pixels tall; doubled it reads on a phone-sized window.
    constexpr float Scale = 2.0f;
    constexpr float Margin = 6.0f;
    // A quad takes 4 vertices of 16 bytes, 64 in all. Ten characters get 3064 bytes, room for 47
    // quads.
    std::vector<char> quads(text.size() * 300 + 64);
    std::string editable = text;
    const int quadCount = stb_easy_font_print(0.0f, 0.0f, editable.data(), nullptr, quads.data(),
                                              static_cast<int>(quads.size()));
    const float textWidth = static_cast<float>(stb_easy_font_width(editable.data())) * Scale;

    UiDrawList list;
    // Adds the corners clockwise from the top left and splits the rectangle into two triangles
    // along the low-high diagonal. Indices are offset by the vertices already in the list.
    auto addQuad = [&list](Vector2 low, Vector2 high, Vector4 color) {
        const uint32_t first = static_cast<uint32_t>(list.vertices.size());
        list.vertices.push_back({low, Vector2(0.0f), color});
        list.vertices.push_back({Vector2(high.x, low.y), Vector2(0.0f), color});
        list.vertices.push_back({high, Vector2(0.0f), color});
        list.vertices.push_back({Vector2(low.x, high.y), Vector2(0.0f), color});
        list.indices.insert(list.indices.end(),
                            {first, first + 1, first + 2, first, first + 2, first + 3});
    };
    // Added first so that the text blends over it. Its height is 7 x 2 + 2 x 6 = 26 window units.
    addQuad(Vector2(0.0f), Vector2(textWidth + 2.0f * Margin, 7.0f * Scale + 2.0f * Margin),
            Vector4(0.0f, 0.0f, 0.0f, 0.55f));
    // Mirrors the 16-byte vertex that stb_easy_font writes: three floats and four colour bytes.
    // The colour is not used.
    struct FontVertex {
        float x, y, z;
        uint8_t color[4];
    };
    for (int quad = 0; quad < quadCount; ++quad) {
        // Vertices 0 and 2 are opposite corners, enough for an upright rectangle. For quad 1 they
        // lie at bytes 64 and 96. Copying avoids reading floats through a char buffer.
        FontVertex a;
        FontVertex c;
        std::memcpy(&a, quads.data() + static_cast<size_t>(quad) * 4 * sizeof(FontVertex),
                    sizeof a);
        std::memcpy(&c, quads.data() + (static_cast<size_t>(quad) * 4 + 2) * sizeof(FontVertex),
                    sizeof c);
        addQuad(Vector2(a.x, a.y) * Scale + Margin, Vector2(c.x, c.y) * Scale + Margin,
                Vector4(1.0f, 1.0f, 0.85f, 1.0f));
    }
    // Made last, when the index count is final; texture id 0 selects plain colour.
    list.commands.push_back(
        UiDrawCommand{0, 0, static_cast<uint32_t>(list.indices.size()), Vector4(0.0f)});
    DrawUi(list, windowSize, width, height, stats);
}

// Covers the window with one texture through the interface program. The top corners take v = 1
// because a GL texture's first row is its bottom one.
void Renderer::Gpu::DrawStretched(GLuint texture, Vector2 windowSize, int width, int height,
                                  RenderStats& stats) {
    UiDrawList list;
    const Vector4 white(1.0f);
    list.vertices = {{Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), white},
                     {Vector2(windowSize.x, 0.0f), Vector2(1.0f, 1.0f), white},
                     {windowSize, Vector2(1.0f, 0.0f), white},
                     {Vector2(0.0f, windowSize.y), Vector2(0.0f, 0.0f), white}};
    list.indices = {0, 1, 2, 0, 2, 3};
    list.commands.push_back(UiDrawCommand{0, 0, 6, Vector4(0.0f)});
    // Lent only for this draw. If it were not reset afterwards, later plain-colour commands would
    // sample this texture instead of white.
    overrideTexture = texture;
    DrawUi(list, windowSize, width, height, stats);
    overrideTexture = 0;
    --stats.uiDrawCalls;  // a draw of the scene's, not of the interface
}

}  // namespace engine
