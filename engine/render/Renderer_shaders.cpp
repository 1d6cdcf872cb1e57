// The renderer's GLSL ES 3.00 programs: the lit scene, the shadow maps' depth, the shadowed
// ground, particle pieces, and the interface. Colours are authored in sRGB; lighting happens
// in linear light (gamma 2, close to the sRGB curve and cheap) and the shader encodes the
// result for display, so the framebuffer holds display values and the interface blends over
// them as authored.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Renderer_local.h"

namespace engine {

namespace {

// What the scene and particle vertex shaders share: the instanced attributes, the world
// normal and the display curve. Each shader's body follows it.
const char* const InstancedVertexPrelude = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;   // sRGB; alpha 1 lit, 0 emissive
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;    // sRGB; on particles, alpha is the piece's fade

// Gamma 2 stands in for the sRGB curve (a square root instead of a power); a gentle
// shoulder keeps sunlit white from clipping flat.
vec3 ToDisplay(vec3 linearColor) {
    vec3 shaped = linearColor / (1.0 + 0.18 * linearColor);
    return sqrt(clamp(shaped * 1.18, 0.0, 1.0));
}

// The inverse transpose of rotation times scale, without an inverse per vertex.
vec3 WorldNormal(mat4 model) {
    mat3 linear = mat3(model);
    vec3 scaleSquared = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]),
                             dot(linear[2], linear[2]));
    return normalize(linear * (aNormal / max(scaleSquared, vec3(1e-12))));
}
)";

// Lighting is worked out per vertex (models are small and smoothly tessellated, so it does not
// show) and the fragment stage only filters the shadow and blends between the vertex's lit and
// shadowed colours: software rasterisers pay for every instruction per pixel.
const char* const SceneVertexShaderBody = R"(

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;  // world to the live shadow map's texture coordinates, depth
uniform mat4 uStaticLightViewProjection;  // the same for the baked map
uniform float uNormalOffset;        // world units: lifts receivers off their own shadow
uniform vec3 uCameraPosition;
uniform vec3 uToLight;          // unit, towards the sun
uniform vec3 uLightColor;       // linear, times intensity
uniform vec3 uSkyAmbient;       // linear, times the ambient intensity
uniform vec3 uGroundAmbient;
uniform float uShadowStrength;  // [0, 1]; 0 when there is no shadow map
uniform float uRimStrength;

out vec3 vLitColor;       // display values in full sun
out vec3 vShadowedColor;  // display values in shadow
out vec3 vShadowCoord;
out vec3 vStaticShadowCoord;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 normal = WorldNormal(model);
    vec3 srgb = aColor.rgb * aTint.rgb;
    vec3 albedo = srgb * srgb;

    if (aColor.a < 0.5) {
        vLitColor = ToDisplay(albedo);  // emissive: screens and lamps ignore the light
        vShadowedColor = vLitColor;
    } else {
        float direct = max(dot(normal, uToLight), 0.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, normal.y * 0.5 + 0.5);
        float grazing = 1.0 - max(dot(normal, normalize(uCameraPosition - world.xyz)), 0.0);
        grazing *= grazing;
        vec3 rim = uSkyAmbient * (grazing * grazing * uRimStrength);
        vec3 sun = uLightColor * direct;
        vLitColor = ToDisplay(albedo * (ambient + sun) + rim);
#if SHADOWED
        vShadowedColor = ToDisplay(albedo * (ambient + sun * (1.0 - uShadowStrength)) + rim);
#else
        vShadowedColor = vLitColor;
#endif
    }
    // Software rasterisers shade vertices on the submitting thread: copies that never look
    // their shadow up skip its coordinates.
#if SHADOWED
    vec4 lifted = vec4(world.xyz + normal * uNormalOffset, 1.0);
    vShadowCoord = (uLightViewProjection * lifted).xyz;
    vStaticShadowCoord = (uStaticLightViewProjection * lifted).xyz;
#else
    vShadowCoord = vec3(0.0);
    vStaticShadowCoord = vec3(0.0);
#endif
    gl_Position = uViewProjection * world;
}
)";

// The shadow lookup the scene and the ground share. Preceded by "#version 300 es" and the
// SHADOW_TAPS define of the variant (0, 1 or 4).
const char* const ShadowLookup = R"(
precision highp float;
precision highp sampler2DShadow;

in vec3 vShadowCoord;
in vec3 vStaticShadowCoord;

uniform vec2 uShadowTexel;  // one texel of the live map, in texture coordinates
uniform vec2 uStaticShadowTexel;
uniform sampler2DShadow uShadowMap;        // what moves
uniform sampler2DShadow uStaticShadowMap;  // what has held still, baked

// Each tap is a hardware 2x2 comparison blended bilinearly. Four taps half a texel apart
// cover 3x3 texels with tent weights (percentage-closer filtering over 3x3); one tap is the
// cheap 2x2 version. Outside a map nothing casts: the clamped edge reads as lit.
float Tap(sampler2DShadow map, vec3 at, vec2 texel) {
#if SHADOW_TAPS == 4
    vec2 h = texel * 0.5;
    float sum = texture(map, vec3(at.x - h.x, at.y - h.y, at.z));
    sum += texture(map, vec3(at.x + h.x, at.y - h.y, at.z));
    sum += texture(map, vec3(at.x - h.x, at.y + h.y, at.z));
    sum += texture(map, vec3(at.x + h.x, at.y + h.y, at.z));
    return sum * 0.25;
#elif SHADOW_TAPS == 1
    return texture(map, at);
#else
    return 1.0;
#endif
}

// Both maps shade from the same sun: the darker wins. Where no mover's shadow can fall,
// LIVE_MAP 0 skips its lookup.
float Sunlight() {
#if SHADOW_TAPS == 0
    return 1.0;
#elif defined(LIVE_MAP) && LIVE_MAP == 0
    return Tap(uStaticShadowMap, vStaticShadowCoord, uStaticShadowTexel);
#else
    return min(Tap(uShadowMap, vShadowCoord, uShadowTexel),
               Tap(uStaticShadowMap, vStaticShadowCoord, uStaticShadowTexel));
#endif
}
)";

// Joined after ShadowLookup, which brings the precision statements, the varyings and Sunlight();
// on its own this body has no version line and does not compile. Both inputs are display values
// already, so the blend needs no further curve: Sunlight() of 1 gives the lit colour, 0 the
// shadowed one, and 0.25 a quarter of the way from shadowed to lit. Alpha is fixed at 1, since the
// scene's alpha only marks emissive vertices.
const char* const SceneFragmentShaderBody = R"(
in vec3 vLitColor;
in vec3 vShadowedColor;

out vec4 outColor;

void main() {
    outColor = vec4(mix(vShadowedColor, vLitColor, Sunlight()), 1.0);
}
)";

// The ground: a patch of floor where a shadow may fall, drawn over the floor already lit and
// multiplied by its shadow. On flat ground the shadowed colour is the lit one times a factor
// that hardly depends on the floor's colour, so the floor itself needs no lookup.
const char* const GroundVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aCorner;  // [0, 1] across the patch
layout(location = 1) in vec4 aRect;    // x0, z0, x1, z1, world units
layout(location = 2) in float aHeight;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform mat4 uStaticLightViewProjection;
uniform float uNormalOffset;

out vec3 vShadowCoord;
out vec3 vStaticShadowCoord;

void main() {
    vec3 world = vec3(mix(aRect.x, aRect.z, aCorner.x), aHeight, mix(aRect.y, aRect.w, aCorner.y));
    vec4 lifted = vec4(world + vec3(0.0, uNormalOffset, 0.0), 1.0);
    vShadowCoord = (uLightViewProjection * lifted).xyz;
    vStaticShadowCoord = (uStaticLightViewProjection * lifted).xyz;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Also needs ShadowLookup in front for Sunlight(). The output is a multiplier, not a colour, so it
// relies on multiplicative blending: in full sun it is 1 and leaves the floor as it was. With a
// factor of 0.6 and Sunlight() at 0.5 it writes 0.8, half the darkening.
const char* const GroundFragmentShaderBody = R"(
uniform vec3 uShadowFactor;  // display value in shadow over display value in sun

out vec4 outColor;

void main() {
    outColor = vec4(mix(uShadowFactor, vec3(1.0), Sunlight()), 1.0);
}
)";

// Attribute locations match InstancedVertexPrelude, so the same mesh and instance layout feeds
// this pass; normal, colour and tint are simply not read. Here uLightViewProjection goes to the
// light's clip space, while the scene's uniform of that name goes on to texture coordinates, so
// the two matrices are not interchangeable. The brackets keep the work to two matrix-by-vector
// products instead of a full matrix product per vertex.
const char* const ShadowVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uLightViewProjection;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
)";

// Depth is written by the rasteriser itself and the map's framebuffer has no colour attachment, so
// there is nothing to output. The empty stage still has to exist, because an ES 3.00 program does
// not link without a fragment shader.
const char* const ShadowFragmentShader = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Lit like the scene, without shadows or rim: pieces are small and short-lived. Either face
// takes the light as if it faced the camera, since a spinning card shows both.
const char* const ParticleVertexShaderBody = R"(

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;

out vec4 vColor;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 normal = WorldNormal(model);
    if (dot(normal, uCameraPosition - world.xyz) < 0.0) {
        normal = -normal;
    }
    vec3 srgb = aColor.rgb * aTint.rgb;
    vec3 albedo = srgb * srgb;
    vec3 lit = albedo;
    if (aColor.a >= 0.5) {
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, normal.y * 0.5 + 0.5);
        lit = albedo * (ambient + uLightColor * max(dot(normal, uToLight), 0.0));
    }
    vColor = vec4(ToDisplay(lit), clamp(aTint.a, 0.0, 1.0));
    gl_Position = uViewProjection * world;
}
)";

// All lighting came from the vertex stage. The colour is not multiplied by its alpha here, so the
// fade takes effect only through a blend that weights by source alpha.
const char* const ParticleFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
}
)";

// Pixels become clip coordinates with y flipped, because the window counts downwards and clip
// space upwards. In an 800 by 600 window, (0, 0) lands on (-1, 1), the top left, and (800, 600) on
// (1, -1). uScreenSize must be set and non-zero before drawing. Every vertex gets depth 0, so
// depth cannot order overlapping elements.
const char* const UiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // window pixels, top-left origin
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform vec2 uScreenSize;  // window pixels

out vec2 vUv;
out vec4 vColor;

void main() {
    vUv = aUv;
    vColor = aColor;
    vec2 ndc = aPosition / uScreenSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// No display curve is applied: the interface's colours are display values as authored. A white
// texel passes the vertex colour through unchanged, and the vertex alpha scales the texture's.
const char* const UiFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

// What the driver said about a shader or program that failed.
std::string InfoLog(GLuint object, bool isProgram) {
    // Starts at 0 because a query that raises a GL error leaves it untouched. Shaders and programs
    // have separate query functions with identical signatures, which is why a flag can pick
    // between them.
    GLint length = 0;
    (isProgram ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the terminator and is 0 when there is no log. Holding at least one
    // zeroed char keeps data() a valid empty string in that case.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
    (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(object, length, nullptr, text.data());
    // Copied into the returned string up to the first terminator, before the buffer goes out of
    // scope.
    return text.data();
}

// Returns a compiled shader that the caller must delete, or 0 after logging why and leaving no
// object behind. The program's name serves the messages only.
GLuint CompileShader(const char* program, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    // With no shader object there is no info log to ask for, so this failure has a message of its
    // own.
    if (shader == 0) {
        Log::Error(std::string("Cannot create a shader for the ") + program + " program.");
        return 0;
    }
    // The null lengths mean the source must end in a terminator. GL copies the text during this
    // call, so the caller's string need not outlive it.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // Preset to failure, so a status query that writes nothing is not taken for success.
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        Log::Error(std::string("The ") + program + " program's " +
                   (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   " shader does not compile: " + InfoLog(shader, false));
        // Only after the message is built: the info log belongs to the shader and goes with it.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Compiles both stages, links them and leaves the result in id. On failure it logs the reason,
// deletes whatever it made and returns false, so the caller has no shaders to clean up.
bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = CompileShader(name, GL_VERTEX_SHADER, vertexSource);
    // The fragment stage is tried only once the vertex stage has compiled, so the single test for
    // 0 below covers a failure of either, and only the first is logged.
    const GLuint fragment =
        vertex != 0 ? CompileShader(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (fragment == 0) {
        // A non-zero vertex shader here means the fragment stage was the one that failed.
        if (vertex != 0) {
            glDeleteShader(vertex);
        }
        return false;
    }
    id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // Deleting an attached shader only marks it: GL frees it when the program goes. Doing this
    // before the link check covers both outcomes, and Release() then has just the program to
    // delete.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        Log::Error(std::string("The ") + name + " program does not link: " + InfoLog(id, true));
        // Comes after InfoLog has read the program's log, and sets id back to 0 so a failed
        // program is not mistaken for a usable one.
        Release();
        return false;
    }
    return true;
}

// Valid only after a successful link. A name the linked program does not use gives -1, which the
// glUniform calls silently ignore, so one list of names can serve variants that compile some of
// them out.
GLint GlProgram::Uniform(const char* uniformName) const {
    return glGetUniformLocation(id, uniformName);
}

// Zeroing id makes a second call do nothing. The GL context that owns the program must be current.
void GlProgram::Release() {
    if (id != 0) {
        glDeleteProgram(id);
        id = 0;
    }
}

// Builds every program and looks up its uniform locations once, so drawing never searches by name.
// It stops at the first failure and returns false; programs built before that point keep their
// ids.
bool Renderer::Gpu::BuildPrograms() {
    // Indexed by scene variant in step with Names: 0 has no shadows, 1 takes one tap, 2 takes
    // four. The numbers must be ones Tap() tests for, since any other would fall through to fully
    // lit.
    constexpr int Taps[SceneVariantCount] = {0, 1, 4};
    const char* const Names[SceneVariantCount] = {"unshadowed scene", "fast-shadow scene",
                                                  "soft-shadow scene"};
    // The prelude has to come first, as the version line must open the source. The particle shader
    // has no variants, so its joined text is used as it stands.
    const std::string sceneBody = std::string(InstancedVertexPrelude) + SceneVertexShaderBody;
    const std::string particleVertex =
        std::string(InstancedVertexPrelude) + ParticleVertexShaderBody;
    for (int variant = 0; variant < SceneVariantCount; ++variant) {
        // LIVE_MAP stays undefined here, so the shadowed variants read both maps and keep the
        // darker result.
        const std::string fragment = "#version 300 es\n#define SHADOW_TAPS " +
                                     std::to_string(Taps[variant]) + "\n" + ShadowLookup +
                                     SceneFragmentShaderBody;
        ScenePass& pass = scenePasses[static_cast<size_t>(variant)];
        GlProgram& p = pass.program;
        // The prelude starts with the version line: the define goes after it.
        std::string sceneVertex = sceneBody;
        // Variant 2 thus begins "#version 300 es", then "#define SHADOWED 1", then the attributes.
        // SHADOWED must agree with the tap count: variant 0 skips the shadow coordinates, which is
        // sound only because its Sunlight() returns 1 without reading them.
        sceneVertex.insert(sceneVertex.find('\n') + 1,
                           std::string("#define SHADOWED ") + (variant != 0 ? "1" : "0") + "\n");
        if (!p.Build(Names[variant], sceneVertex.c_str(), fragment.c_str())) {
            return false;
        }
        // Matched by position, so this order has to follow the members of SceneUniforms; two
        // swapped entries would still compile, all being GLint. In variant 0 the shadow uniforms
        // go unused and can come back as -1.
        pass.uniforms = SceneUniforms{p.Uniform("uViewProjection"),
                                      p.Uniform("uLightViewProjection"),
                                      p.Uniform("uCameraPosition"),
                                      p.Uniform("uToLight"),
                                      p.Uniform("uLightColor"),
                                      p.Uniform("uSkyAmbient"),
                                      p.Uniform("uGroundAmbient"),
                                      p.Uniform("uShadowTexel"),
                                      p.Uniform("uShadowStrength"),
                                      p.Uniform("uNormalOffset"),
                                      p.Uniform("uShadowMap"),
                                      p.Uniform("uRimStrength"),
                                      p.Uniform("uStaticLightViewProjection"),
                                      p.Uniform("uStaticShadowTexel"),
                                      p.Uniform("uStaticShadowMap")};
    }
    // The index packs two choices: the upper half takes four taps, and odd entries read the live
    // map too. "Still" ground reads the baked map alone.
    const char* const GroundNames[4] = {"fast-shadow still ground", "fast-shadow ground",
                                        "soft-shadow still ground", "soft-shadow ground"};
    for (size_t variant = 0; variant < groundPasses.size(); ++variant) {
        // Variant 2 gets SHADOW_TAPS 4 and LIVE_MAP 0, the soft still ground. There is no zero-tap
        // version: without a shadow the patch would multiply the floor by 1.
        const std::string fragment = std::string("#version 300 es\n#define SHADOW_TAPS ") +
                                     (variant < 2 ? "1" : "4") + "\n#define LIVE_MAP " +
                                     (variant % 2 == 0 ? "0" : "1") + "\n" + ShadowLookup +
                                     GroundFragmentShaderBody;
        GlProgram& p = groundPasses[variant].program;
        if (!p.Build(GroundNames[variant], GroundVertexShader, fragment.c_str())) {
            return false;
        }
        // Also matched by position. The still variants never sample the live map, so its sampler
        // and texel size can be -1.
        groundPasses[variant].uniforms = GroundUniforms{p.Uniform("uViewProjection"),
                                                        p.Uniform("uLightViewProjection"),
                                                        p.Uniform("uStaticLightViewProjection"),
                                                        p.Uniform("uShadowTexel"),
                                                        p.Uniform("uStaticShadowTexel"),
                                                        p.Uniform("uNormalOffset"),
                                                        p.Uniform("uShadowMap"),
                                                        p.Uniform("uStaticShadowMap"),
                                                        p.Uniform("uShadowFactor")};
    }
    // The chain stops at the first program that fails, so the later ones are not attempted.
    if (!shadowProgram.Build("shadow", ShadowVertexShader, ShadowFragmentShader) ||
        !uiProgram.Build("interface", UiVertexShader, UiFragmentShader) ||
        !particleProgram.Build("particle", particleVertex.c_str(), ParticleFragmentShader)) {
        return false;
    }
    const GlProgram& p = particleProgram;
    // Shorter than the scene's list because pieces take neither shadows nor rim light.
    particleUniforms = ParticleUniforms{p.Uniform("uViewProjection"), p.Uniform("uCameraPosition"),
                                        p.Uniform("uToLight"),        p.Uniform("uLightColor"),
                                        p.Uniform("uSkyAmbient"),     p.Uniform("uGroundAmbient")};
    // DrawDepthMap sets this one location for the live and the baked map alike, after making
    // shadowProgram current.
    shadowViewProjection = shadowProgram.Uniform("uLightViewProjection");
    uiScreenSize = uiProgram.Uniform("uScreenSize");
    uiTexture = uiProgram.Uniform("uTexture");
    return true;
}

}  // namespace engine
