#include "engine/front/sdl/GlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/anim/AnimSystem.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Time.h"
#include "engine/render/GroundShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Planet.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/core/Utf8.h"

namespace Engine {

namespace {

constexpr int kSpriteFloats = 12;    // position, normal, uv, colour
constexpr int kMeshFloats = 12;      // position, normal, uv, the mesh's own colour
constexpr int kInstanceFloats = 24;  // placement (4 x 4, by column), colour, 1 / scale^2, glow

// The scene's vertices do all the shading: placement, the round world's bend, light and fog are
// worked out per vertex, so that a fragment costs llvmpipe as little as it can (one colour, or
// one picture sample for sprites). Faces are flat-shaded: each triangle's vertices carry its
// face normal, so its three corners light alike.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per vertex for the batches (in world space, so their placement stays the constant identity);
// per instance for meshes.
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;          // locations 4 to 7
layout(location = 8) in vec3 aInverseScale2;  // 1 / scale^2 per axis: mat3(aModel) * (n / s^2) = R * (n / s)
layout(location = 9) in vec4 aVertexColor;    // a mesh's own colour per vertex (white when it has none)
layout(location = 10) in float aGlow;         // per instance: 1 for the highlighted object's meshes
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec4 uBend;               // xz: the ball's top on the ground; w: 1 / its radius (0: flat)
uniform int uLit;
uniform int uFar;                 // 1: behind everything, unbent (the sky)
uniform int uLightCount;
uniform vec3 uLightDirection[4];  // where the light travels, world space, unit
uniform vec3 uLightColor[4];      // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uGlow;               // the highlight's light at this moment of its pulse
uniform int uFogMode;             // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFog;                // start, end (metres), density (per metre)
out vec4 vColor;
out vec2 vUv;
out float vFog;                   // 1 clear, 0 all fog
// The flat ground wrapped round the ball: a point d along the ground from the top goes d along
// the ball at its height above it, and its normal turns with it.
vec3 Bend(vec3 p, inout vec3 n) {
    vec2 off = p.xz - uBend.xz;
    float d = length(off);
    if (uBend.w <= 0.0 || d < 1e-5) return p;
    float r = 1.0 / uBend.w, a = d * uBend.w, h = r + p.y;
    vec2 u = off / d;
    float s = sin(a), c = cos(a);
    float along = dot(n.xz, u);
    vec2 across = n.xz - u * along;
    float along2 = along * c + n.y * s;
    n = vec3(across.x + u.x * along2, n.y * c - along * s, across.y + u.y * along2);
    return vec3(uBend.x + u.x * h * s, h * c - r, uBend.z + u.y * h * s);
}
void main() {
    vec4 c = aColor * aVertexColor;
    vec3 n = mat3(aModel) * (aNormal * aInverseScale2);
    vec3 world = (aModel * vec4(aPosition, 1.0)).xyz;
    if (uFar == 0) world = Bend(world, n);
    vec4 view = uView * vec4(world, 1.0);
    if (uLit == 1) {
        n = normalize(n);
        // Light from the sky above, a little less from the ground below: pastel, never black.
        vec3 light = uAmbient * (0.8 + 0.2 * n.y);
        for (int i = 0; i < uLightCount; ++i) light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
        c.rgb *= light;
    }
    c.rgb += uGlow * aGlow;
    float d = abs(view.z);
    float f = 1.0;
    if (uFar == 1) f = 1.0;
    else if (uFogMode == 1) f = (uFog.y - d) / max(uFog.y - uFog.x, 1e-4);
    else if (uFogMode == 2) f = exp(-uFog.z * d);
    else if (uFogMode == 3) f = exp(-(uFog.z * d) * (uFog.z * d));
    vFog = clamp(f, 0.0, 1.0);
#ifdef FOG_PER_VERTEX
    c.rgb = mix(uFogColor, c.rgb, vFog);
#endif
    vColor = c;
    vUv = aUv;
    gl_Position = uProjection * view;
    if (uFar == 1) gl_Position.z = gl_Position.w;  // the far plane: only where nothing else was drawn
}
)";

// Untextured surfaces: the colour the vertices worked out.
const char* kPlainFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Pictures: their pixels times the vertex colour, fogged.
const char* kSpriteFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    if (c.a < 0.004) discard;
    c.rgb = mix(uFogColor, c.rgb, vFog);
    fragColor = c;
}
)";

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform vec2 uScreen;  // pixels
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The untextured surfaces: what kUiFragment gives over the white texture (its texel is exactly
// 1), without the texture fetch that llvmpipe would do for every pixel.
const char* kUiFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

Color FromRgba(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xff) / 255.0f, static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xff) / 255.0f, static_cast<float>(rgba & 0xff) / 255.0f};
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float SafeInverse(float v) { return std::fabs(v) < 1e-6f ? 0.0f : 1.0f / v; }

// What of `p` lies outside `hole`, as up to four rectangles (below, above, left, right of it).
void Subtract(const Rect& p, const Rect& hole, std::vector<Rect>& out) {
    if (!(p.xMin() < hole.xMax() && hole.xMin() < p.xMax() && p.yMin() < hole.yMax() && hole.yMin() < p.yMax())) {
        out.push_back(p);
        return;
    }
    const float y0 = std::max(p.yMin(), hole.yMin()), y1 = std::min(p.yMax(), hole.yMax());
    if (p.yMin() < hole.yMin()) out.push_back(Rect::MinMax({p.xMin(), p.yMin()}, {p.xMax(), hole.yMin()}));
    if (hole.yMax() < p.yMax()) out.push_back(Rect::MinMax({p.xMin(), hole.yMax()}, {p.xMax(), p.yMax()}));
    if (p.xMin() < hole.xMin()) out.push_back(Rect::MinMax({p.xMin(), y0}, {hole.xMin(), y1}));
    if (hole.xMax() < p.xMax()) out.push_back(Rect::MinMax({hole.xMax(), y0}, {p.xMax(), y1}));
}

// Position (3), normal (3), uv (2) per vertex, then what else the vertex holds; attribute
// locations 0, 1, 2. Attribute 3 (colour) stays disabled, so it reads as the constant white.
void SceneLayout(int floatsPerVertex = 8) {
    const GLsizei stride = floatsPerVertex * static_cast<GLsizei>(sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

// What a VAO without per-instance data reads: white, identity placement, unit scale. NOTE: set
// again before each use: GL may leave these undefined after a draw that fed them from arrays.
void ConstantInstance() {
    glVertexAttrib4f(3, 1, 1, 1, 1);
    for (int column = 0; column < 4; ++column)
        glVertexAttrib4f(4 + column, column == 0, column == 1, column == 2, column == 3);
    glVertexAttrib3f(8, 1, 1, 1);
    glVertexAttrib4f(9, 1, 1, 1, 1);
    glVertexAttrib1f(10, 0);
}

}  // namespace

Result<std::unique_ptr<GlRenderer>> GlRenderer::Create(const std::optional<FontFile>& font) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(font));
    const std::string plainVertex = std::string("#version 330 core\n#define FOG_PER_VERTEX\n") + kSceneVertex;
    const std::string spriteVertex = std::string("#version 330 core\n") + kSceneVertex;
    auto plain = GlShader::Build(plainVertex.c_str(), kPlainFragment);
    if (!plain) return Fail(plain.error());
    auto scene = GlShader::Build(spriteVertex.c_str(), kSpriteFragment);
    if (!scene) return Fail(scene.error());
    r->meshShader = std::move(plain.value());
    auto ui = GlShader::Build(kUiVertex, kUiFragment);
    if (!ui) return Fail(ui.error());
    r->sceneShader = std::move(scene.value());
    r->uiShader = std::move(ui.value());
    auto flat = GlShader::Build(kUiVertex, kUiFlatFragment);
    if (!flat) return Fail(flat.error());
    r->uiFlatShader = std::move(flat.value());

    glGenVertexArrays(1, &r->spriteVao);
    glGenBuffers(1, &r->spriteVbo);
    glBindVertexArray(r->spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, r->spriteVbo);
    SceneLayout(kSpriteFloats);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kSpriteFloats * sizeof(float), reinterpret_cast<void*>(8 * sizeof(float)));

    glGenVertexArrays(1, &r->uiVao);
    glGenBuffers(1, &r->uiVbo);
    glBindVertexArray(r->uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r->uiVbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glBindVertexArray(0);

    // What untextured UI items are keyed by; they are drawn with uiFlatShader, which samples nothing.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, r->whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenBuffers(1, &r->instanceVbo);
    return r;
}

GlRenderer::~GlRenderer() {
    for (auto& [key, m] : meshes) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [path, t] : textures)
        if (t.id) glDeleteTextures(1, &t.id);
    glDeleteBuffers(1, &spriteVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &groundVbo);
    glDeleteVertexArrays(1, &groundVao);
    glDeleteBuffers(1, &batchVbo);
    glDeleteVertexArrays(1, &batchVao);
    if (fbo) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &fboColor);
        glDeleteRenderbuffers(1, &fboDepth);
    }
}

const GlRenderer::GpuMesh& GlRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = meshes.find(mesh.get()); it != meshes.end()) return it->second;
    // Flat shading: each triangle gets its own three vertices with the face's normal.
    std::vector<float> data;
    data.reserve(mesh->triangles.size() * kMeshFloats);
    const auto& v = mesh->vertices;
    const int count = static_cast<int>(v.size());
    const bool coloured = mesh->colors.size() == v.size();
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        int ia = mesh->triangles[i], ib = mesh->triangles[i + 1], ic = mesh->triangles[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
        Vector3 n = Vector3::Cross(v[ib] - v[ia], v[ic] - v[ia]).normalized();
        for (int k : {ia, ib, ic}) {
            const Color c = coloured ? mesh->colors[static_cast<size_t>(k)] : Color::white();
            data.insert(data.end(), {v[k].x, v[k].y, v[k].z, n.x, n.y, n.z, 0, 0, c.r, c.g, c.b, c.a});
        }
    }
    GpuMesh g;
    g.mesh = mesh;
    g.vertexCount = static_cast<GLsizei>(data.size() / kMeshFloats);
    float reach = 0;
    for (const Vector3& p : v) reach = std::max(reach, p.magnitude());
    meshReach[mesh.get()] = reach;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    SceneLayout(kMeshFloats);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, kMeshFloats * sizeof(float), reinterpret_cast<void*>(8 * sizeof(float)));
    return meshes.emplace(mesh.get(), g).first->second;
}

void GlRenderer::SweepMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        // Only the cache still holds it: no renderer can draw it again.
        if (it->second.mesh.use_count() == 1) {
            instances.erase(it->first);
            meshReach.erase(it->first);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteVertexArrays(1, &it->second.vao);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

std::vector<uint32_t> OpaqueSums(const SDL_Surface& rgba) {
    const int w = rgba.w, h = rgba.h;
    std::vector<uint32_t> sums(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba.pixels) + static_cast<ptrdiff_t>(y) * rgba.pitch;
        uint32_t inRow = 0;
        for (int x = 0; x < w; ++x) {
            inRow += row[x * 4 + 3] == 255 ? 1u : 0u;
            const size_t at = static_cast<size_t>(y + 1) * static_cast<size_t>(w + 1) + static_cast<size_t>(x + 1);
            sums[at] = sums[at - static_cast<size_t>(w + 1)] + inRow;
        }
    }
    return sums;
}

}  // namespace

bool GlRenderer::Texture::Opaque(int x0, int y0, int x1, int y1) const {
    if (opaqueSums.size() < 2 || x0 < 0 || y0 < 0 || x1 > width || y1 > height || x0 >= x1 || y0 >= y1) return false;
    const auto at = [&](int x, int y) { return opaqueSums[static_cast<size_t>(y) * static_cast<size_t>(width + 1) + static_cast<size_t>(x)]; };
    const uint32_t count = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    return count == static_cast<uint32_t>((x1 - x0) * (y1 - y0));
}

const GlRenderer::Texture& GlRenderer::TextureOf(const std::string& path, bool sliced) {
    if (auto it = textures.find(path); it != textures.end()) {
        Texture& known = it->second;
        if (sliced && known.id && known.opaqueSums.empty()) {
            // First drawn whole, now sliced: read the picture once more for its opacity.
            if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
                if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0)) {
                    known.opaqueSums = OpaqueSums(*rgba);
                    SDL_FreeSurface(rgba);
                }
                SDL_FreeSurface(loaded);
            }
            if (known.opaqueSums.empty()) known.opaqueSums.assign(1, 0);  // not tried again
        }
        return known;
    }
    Texture t;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warning("the picture " + path + " does not load (" + IMG_GetError() + "): drawn in its flat colour");
    } else {
        t.width = rgba->w;
        t.height = rgba->h;
        if (sliced) t.opaqueSums = OpaqueSums(*rgba);
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SDL_FreeSurface(rgba);
    }
    return textures.emplace(path, t).first->second;
}

void GlRenderer::Draw() {
    ++frame;
    const int width = Screen::width(), height = Screen::height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    CollectScene();
    // The UI first, so that what its opaque panels cover is neither filled twice in the UI nor
    // shaded in the scene under it.
    GatherUi();
    HideCoveredUi();
    PickSceneOccluders();
    OrderUi();
    for (Camera* c : scene.cameras) DrawCamera(*c);
    // NOTE: the scene goes to the rasteriser on its own, before the UI. Binned together with the
    // UI (drawn without the depth test), llvmpipe's threads took over a second a frame for the
    // open book at 900 x 1600 (on a busy machine, most frames; never with the rasteriser on the
    // calling thread); apart, tens of milliseconds, and the threads fill the scene while the UI
    // is sent.
    glFlush();
    DrawUi();
    if (frame % 60 == 0) {
        SweepMeshes();
        text.Evict(frame, 120);
    }
    glBindVertexArray(0);
}

namespace {
template <class T>
bool Drawn(const T& component) {
    return !component.IsDestroying() && component.isActiveAndEnabled();
}
}  // namespace

void GlRenderer::CollectScene() {
    RenderWorld& world = RenderWorld::Get();
    scene.cameras.clear();
    for (Camera* c : world.cameras.Items())
        if (Drawn(*c)) scene.cameras.push_back(c);
    std::stable_sort(scene.cameras.begin(), scene.cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    planet = nullptr;
    for (Planet* p : world.planets.Items())
        if (Drawn(*p)) {
            planet = p;
            break;
        }
    CollectLights(world);
    CollectHighlight(world);
    CollectMeshes(world);
    CollectShadows(world);
    scene.sprites.clear();
    for (SpriteRenderer* r : world.spriteRenderers.Items())
        if (Drawn(*r) && r->sprite && r->pixelsPerUnit > 0) scene.sprites.push_back({r, 0});
}

void GlRenderer::CollectHighlight(RenderWorld& world) {
    glowing.clear();
    glow = 0;
    GameObject* target = world.highlighted.Get();
    if (!target || target->IsDestroying() || !target->activeInHierarchy()) return;
    for (MeshRenderer* r : target->GetComponentsInChildren<MeshRenderer>()) glowing.insert(r);
    // A soft beat between a faint and a clear glow, never off: the object stays marked.
    const double period = std::max(0.1f, world.highlightPeriod);
    const double phase = std::fmod(Time::realtimeSinceStartup, period) / period;
    glow = static_cast<float>(0.35 + 0.65 * (0.5 - 0.5 * std::cos(2 * kPi * phase)));
}

void GlRenderer::CollectLights(RenderWorld& world) {
    // Point and spot lights are not drawn yet: the game lights its field with one sun.
    scene.lights = 0;
    std::fill(std::begin(scene.lightDirections), std::end(scene.lightDirections), 0.0f);
    std::fill(std::begin(scene.lightColors), std::end(scene.lightColors), 0.0f);
    for (Light* l : world.lights.Items()) {
        if (!Drawn(*l) || l->type != Light::Type::Directional || scene.lights == kMaxLights) continue;
        const Vector3 d = l->transform().forward().normalized();
        float* direction = &scene.lightDirections[scene.lights * 3];
        float* color = &scene.lightColors[scene.lights * 3];
        direction[0] = d.x;
        direction[1] = d.y;
        direction[2] = d.z;
        color[0] = l->color.r * l->intensity;
        color[1] = l->color.g * l->intensity;
        color[2] = l->color.b * l->intensity;
        ++scene.lights;
    }
}

void GlRenderer::CollectMeshes(RenderWorld& world) {
    // One instanced draw per mesh: every item's marker shares one, and llvmpipe pays per draw.
    for (auto& [mesh, data] : instances) data.clear();
    for (MeshRenderer* r : world.meshRenderers.Items()) {
        if (!Drawn(*r) || !r->mesh || r->mesh->triangles.empty()) continue;
        Upload(r->mesh);
        const Transform& t = r->transform();
        const Vector3 s = t.lossyScale();
        const Matrix4 model = Matrix4::Placement(t.position(), t.rotation(), s);
        std::vector<float>& data = instances[r->mesh.get()];
        data.insert(data.end(), model.m.begin(), model.m.end());
        data.insert(data.end(), {r->color.r, r->color.g, r->color.b, r->color.a, SafeInverse(s.x * s.x),
                                 SafeInverse(s.y * s.y), SafeInverse(s.z * s.z), glowing.count(r) ? 1.0f : 0.0f});
    }
}

namespace {

// The horizontal footprint of a renderer: corners of its bounds in the world.
void GrowBounds(const Matrix4& m, Vector3 lo, Vector3 hi, Vector3& min, Vector3& max) {
    for (int i = 0; i < 8; ++i) {
        const Vector3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const Vector3 w{m.At(0, 0) * c.x + m.At(0, 1) * c.y + m.At(0, 2) * c.z + m.At(0, 3),
                        m.At(1, 0) * c.x + m.At(1, 1) * c.y + m.At(1, 2) * c.z + m.At(1, 3),
                        m.At(2, 0) * c.x + m.At(2, 1) * c.y + m.At(2, 2) * c.z + m.At(2, 3)};
        min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
        max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
    }
}

}  // namespace

void GlRenderer::CollectShadows(RenderWorld& world) {
    shadows.clear();
    // Where the first sun's light travels across the ground, unit (none when it shines straight down).
    Vector3 sun{scene.lightDirections[0], 0, scene.lightDirections[2]};
    sun = scene.lights > 0 && sun.magnitude() > 1e-3f ? sun.normalized() : Vector3{};
    for (GroundShadow* g : world.groundShadows.Items()) {
        if (!Drawn(*g)) continue;
        GameObject* o = g->gameObject();
        Vector3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
        bool any = false;
        for (MeshRenderer* r : o->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->enabled || !r->mesh || r->mesh->vertices.empty()) continue;
            const Transform& t = r->transform();
            GrowBounds(Matrix4::Placement(t.position(), t.rotation(), t.lossyScale()), r->mesh->BoundsMin(),
                       r->mesh->BoundsMax(), min, max);
            any = true;
        }
        for (SpriteRenderer* r : o->GetComponentsInChildren<SpriteRenderer>()) {
            if (!r->enabled || !r->sprite || r->pixelsPerUnit <= 0) continue;
            const Transform& t = r->transform();
            const float hx = static_cast<float>(r->sprite->width) / r->pixelsPerUnit / 2;
            const float hy = static_cast<float>(r->sprite->height) / r->pixelsPerUnit / 2;
            GrowBounds(Matrix4::Placement(t.position(), t.rotation(), t.lossyScale()), {-hx, -hy, 0}, {hx, hy, 0}, min, max);
            any = true;
        }
        if (!any) continue;
        // A sprite seen edge-on from above is thin one way: the wider side sets the disc, a
        // little wider than the footprint so that it shows round the object's foot.
        const float radius = 0.5f * std::max(max.x - min.x, max.z - min.z) * 1.3f * g->scale;
        const float lift = std::max(0.0f, min.y);
        const float alpha = g->darkness * std::clamp(1 - lift / std::max(0.01f, g->fadeHeight), 0.0f, 1.0f);
        if (radius <= 0.01f || alpha <= 0.005f) continue;
        // Cast a little away from the sun, the more the taller the object, so that the camera
        // looking down past it sees the shadow beside it rather than only under it.
        const float tall = std::max(0.0f, max.y - lift);
        const Vector3 away = Vector3{sun.x, 0, sun.z} * std::min(tall * 0.3f, radius * 0.6f);
        shadows.push_back({Vector3{(min.x + max.x) / 2, 0, (min.z + max.z) / 2} + away, radius, alpha});
    }
}

bool GlRenderer::BeginView(const Camera& camera) {
    const Rect p = camera.pixelRect();
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    const int w = static_cast<int>(std::lround(p.xMax())) - x, h = static_cast<int>(std::lround(p.yMax())) - y;
    if (w <= 0 || h <= 0) return false;
    viewRect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    offscreen = scale < 0.999f;
    if (offscreen) {
        const int fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
        const int fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &fboColor);
            glGenRenderbuffers(1, &fboDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (fw != fboWidth || fh != fboHeight) {
            fboWidth = fw;
            fboHeight = fh;
            glBindTexture(GL_TEXTURE_2D, fboColor);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fw, fh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, fw, fh);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboColor, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drawn at full resolution instead, and never offscreen again.
            Log::Warning("no framebuffer for the scene at its own resolution: drawn at the screen's");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            offscreen = false;
            resolution = Resolution::Full;
            scale = 1;
        } else {
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, fw, fh);
        }
    }
    if (!offscreen) {
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
    }
    Color bg = camera.backgroundColor;
    if (planet) {
        // The sky away from the ball: the fog's colour, deepened.
        const Color fog = RenderSettings::Get().fogColor;
        bg = {fog.r * planet->zenithTint.r, fog.g * planet->zenithTint.g, fog.b * planet->zenithTint.b, 1};
    }
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlRenderer::EndView() {
    if (!offscreen) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The picture stretched over the camera's rectangle, except where the UI's large opaque
    // panels will cover it anyway.
    std::vector<Rect> pieces{viewRect};
    std::vector<Rect> next;
    for (const PixelBox& o : sceneOccluders) {
        const Rect hole{static_cast<float>(o.x0), static_cast<float>(o.y0), static_cast<float>(o.x1 - o.x0),
                        static_cast<float>(o.y1 - o.y0)};
        next.clear();
        for (const Rect& p : pieces) Subtract(p, hole, next);
        pieces.swap(next);
    }
    std::vector<UiVertex> quads;
    for (const Rect& r : pieces) {
        auto uv = [&](float x, float y) {
            return std::array<float, 2>{(x - viewRect.x) / viewRect.width, (y - viewRect.y) / viewRect.height};
        };
        const std::array<float, 2> c[4] = {uv(r.xMin(), r.yMin()), uv(r.xMax(), r.yMin()), uv(r.xMax(), r.yMax()),
                                           uv(r.xMin(), r.yMax())};
        const float px[4][2] = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
        for (int i : {0, 1, 2, 0, 2, 3}) quads.push_back({px[i][0], px[i][1], 1, 1, 1, 1, c[i][0], c[i][1]});
    }
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    if (!quads.empty()) {
        uiShader.Use();
        glUniform2f(uiShader.Uniform("uScreen"), static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        glUniform1i(uiShader.Uniform("uTexture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fboColor);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(UiVertex)), quads.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    }
    glEnable(GL_DEPTH_TEST);
    offscreen = false;
}

void GlRenderer::SetResolution(Resolution mode) {
    resolution = mode;
    level = 0;
    scale = 1;
}

void GlRenderer::NoteFrameTime(double seconds) {
    if (resolution != Resolution::Adaptive || seconds <= 0) return;
    // Smoothed over about ten frames; a lone slow frame (llvmpipe has them) moves it little.
    frameAverage = framesNoted++ == 0 ? seconds : frameAverage * 0.9 + std::min(seconds, 0.1) * 0.1;
    // What each level was last measured at goes stale: the scene and the machine's load change.
    if (++framesSinceForget >= kForgetFrames) {
        framesSinceForget = 0;
        levelAverage.fill(0);
    }
    if (++framesSinceChange < 30) return;
    levelAverage[static_cast<size_t>(level)] = frameAverage;
    const auto known = [this](int l) { return levelAverage[static_cast<size_t>(l)]; };
    int next = level;
    if (frameAverage > kFrameBudget && level + 1 < kLevels &&
        (known(level + 1) == 0 || known(level + 1) < frameAverage * 0.9)) {
        next = level + 1;  // over the budget, and fewer pixels may help (or did, by a tenth)
    } else if (level > 0 && (frameAverage < 0.6 * kFrameBudget || known(level - 1) == 0 ||
                             known(level - 1) <= frameAverage * 1.05)) {
        // Well under the budget, or more pixels cost no more (or were not measured lately):
        // the sharper picture.
        next = level - 1;
    }
    if (next != level) {
        level = next;
        scale = 1 - kScaleStep * static_cast<float>(level);
        framesSinceChange = 0;
        framesNoted = 0;
    }
}

void GlRenderer::DrawCamera(Camera& camera) {
    bend = WorldBend::For(camera, planet);
    if (!BeginView(camera)) return;
    HideSceneUnderUi(camera);

    const Transform& ct = camera.transform();
    const Matrix4 view = Matrix4::View(ct.position(), ct.rotation());
    const Matrix4 projection = camera.projectionMatrix();
    // Things up to 12 m tall may show over the rim from beyond it.
    visibleAngle = VisibleAngle(bend, ct.position(), 12);
    cullView = view;
    cullPerspective = !camera.orthographic;
    cullTanX = SafeInverse(projection.At(0, 0));
    cullTanY = SafeInverse(projection.At(1, 1));

    SetSceneUniforms(sceneShader, view, projection);
    SetSceneUniforms(meshShader, view, projection);
    meshShader.Use();
    BuildBatch(camera);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // meshes are closed or seen from their front; no winding to trust
    glDisable(GL_BLEND);
    glUniform1i(meshShader.Uniform("uLit"), 1);
    DrawGround(camera);
    DrawMeshes(camera);
    DrawSky(camera);
    // Shadows over the ground, under what stands on it: blended, not written to depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUniform1i(meshShader.Uniform("uLit"), 0);
    glUniform3f(meshShader.Uniform("uGlow"), 0, 0, 0);
    DrawBatch(shadowRange.first, shadowRange.count);
    sceneShader.Use();
    DrawSprites(ct);
    meshShader.Use();
    glUniform1i(meshShader.Uniform("uLit"), 0);
    DrawBatch(alphaParticles.first, alphaParticles.count);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    DrawBatch(addedParticles.first, addedParticles.count);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    EndView();
}

void GlRenderer::SetSceneUniforms(GlShader& shader, const Matrix4& view, const Matrix4& projection) {
    const RenderSettings& settings = RenderSettings::Get();
    shader.Use();
    glUniformMatrix4fv(shader.Uniform("uView"), 1, GL_FALSE, view.data());
    glUniformMatrix4fv(shader.Uniform("uProjection"), 1, GL_FALSE, projection.data());
    glUniform4f(shader.Uniform("uBend"), bend.top.x, 0, bend.top.z, bend.inverseRadius);
    glUniform1i(shader.Uniform("uFar"), 0);
    glUniform1i(shader.Uniform("uTexture"), 0);
    glUniform3f(shader.Uniform("uAmbient"), settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b);
    int fogMode = 0;
    if (settings.fog)
        fogMode = settings.fogMode == FogMode::Linear ? 1 : settings.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(shader.Uniform("uFogMode"), fogMode);
    glUniform3f(shader.Uniform("uFogColor"), settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform3f(shader.Uniform("uFog"), settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity);
    glUniform1i(shader.Uniform("uLightCount"), scene.lights);
    glUniform3fv(shader.Uniform("uLightDirection"), kMaxLights, scene.lightDirections);
    glUniform3fv(shader.Uniform("uLightColor"), kMaxLights, scene.lightColors);
    // A warm light added to the highlighted object's meshes.
    glUniform3f(shader.Uniform("uGlow"), 0.42f * glow, 0.36f * glow, 0.2f * glow);
}

void GlRenderer::DrawGround(const Camera&) {
    if (!planet) return;
    // The grid follows the view in whole cells, so the world's facets hold still under it.
    const float cell = std::max(0.25f, planet->groundCell);
    const std::array<float, 4> key{std::round(bend.top.x / cell), std::round(bend.top.z / cell), cell, planet->groundReach};
    if (!groundKey || *groundKey != key) {
        groundKey = key;
        scratch.clear();
        BuildGround(*planet, {key[0] * cell, 0, key[1] * cell}, scratch);
        if (!groundVao) {
            glGenVertexArrays(1, &groundVao);
            glGenBuffers(1, &groundVbo);
            glBindVertexArray(groundVao);
            glBindBuffer(GL_ARRAY_BUFFER, groundVbo);
            SceneLayout(12);
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), reinterpret_cast<void*>(8 * sizeof(float)));
        }
        glBindBuffer(GL_ARRAY_BUFFER, groundVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(SceneVertex)), scratch.data(),
                     GL_DYNAMIC_DRAW);
        groundVertices = static_cast<GLsizei>(scratch.size());
    }
    glBindVertexArray(groundVao);
    ConstantInstance();
    glDrawArrays(GL_TRIANGLES, 0, groundVertices);
}

void GlRenderer::DrawMeshes(const Camera&) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const float cullBeyond = visibleAngle;
    for (auto& [mesh, data] : instances) {
        if (data.empty()) continue;
        // What lies round the ball past the rim, or outside the picture, is not drawn at all:
        // llvmpipe shades vertices on one thread, and most of the field's are out of view.
        const std::vector<float>* drawn = &data;
        if (bend.inverseRadius > 0 && cullBeyond < kPi) {
            const float reach = meshReach.at(mesh);
            visible.clear();
            for (size_t i = 0; i < data.size(); i += kInstanceFloats) {
                const Vector3 at{data[i + 12], data[i + 13], data[i + 14]};
                const float scale = std::max({std::fabs(data[i]) + std::fabs(data[i + 1]) + std::fabs(data[i + 2]),
                                              std::fabs(data[i + 4]) + std::fabs(data[i + 5]) + std::fabs(data[i + 6]),
                                              std::fabs(data[i + 8]) + std::fabs(data[i + 9]) + std::fabs(data[i + 10])});
                if (bend.Angle(at) <= cullBeyond && InView(at, reach * scale))
                    visible.insert(visible.end(), data.begin() + static_cast<long>(i),
                                   data.begin() + static_cast<long>(i + kInstanceFloats));
            }
            drawn = &visible;
        }
        if (drawn->empty()) continue;
        DrawInstances(meshes.at(mesh), *drawn);
    }
}

bool GlRenderer::InView(Vector3 world, float radius) const {
    if (!cullPerspective) return true;
    const Vector3 p = bend.Apply(world);
    const Matrix4& m = cullView;
    const float x = m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3);
    const float y = m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3);
    const float z = m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3);
    // Camera space: x right, y up, z forward; the picture's edges at z * tan on either side.
    // The radius is taken at a slant's worth of room (1.5): a sphere past an edge's plane.
    const float room = radius * 1.5f;
    if (z < -room) return false;
    return std::fabs(x) <= z * cullTanX + room && std::fabs(y) <= z * cullTanY + room;
}

void GlRenderer::DrawInstances(const GpuMesh& g, const std::vector<float>& data) {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    // Placement (4 columns), colour, inverse scale squared, glow: kInstanceFloats in all.
    const struct {
        GLuint location;
        GLint size, offset;
    } fields[] = {{4, 4, 0}, {5, 4, 4}, {6, 4, 8}, {7, 4, 12}, {3, 4, 16}, {8, 3, 20}, {10, 1, 23}};
    for (const auto& f : fields) {
        glEnableVertexAttribArray(f.location);
        glVertexAttribPointer(f.location, f.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<size_t>(f.offset) * sizeof(float)));
        glVertexAttribDivisor(f.location, 1);
    }
    glDrawArraysInstanced(GL_TRIANGLES, 0, g.vertexCount, static_cast<GLsizei>(data.size() / kInstanceFloats));
}

void GlRenderer::BuildBatch(const Camera& camera) {
    batch.clear();
    const Transform& ct = camera.transform();
    const RenderSettings& settings = RenderSettings::Get();
    // The sky round the rim.
    haloRange = {};
    hasRim = false;
    if (planet) {
        const Color fog = settings.fogColor;
        const Color zenith{fog.r * planet->zenithTint.r, fog.g * planet->zenithTint.g, fog.b * planet->zenithTint.b, 1};
        const Color horizon{std::min(1.0f, fog.r * 1.08f + 0.04f), std::min(1.0f, fog.g * 1.08f + 0.04f),
                            std::min(1.0f, fog.b * 1.08f + 0.04f), 1};
        hasRim = BuildHalo(bend, ct.position(), ct.up(), horizon, fog, zenith, batch, rim);
        haloRange = {0, static_cast<GLsizei>(batch.size())};
    }
    // Shadows: soft discs lying on the ground.
    shadowRange.first = static_cast<GLint>(batch.size());
    const Color shade{0.12f, 0.16f, 0.26f, 1};
    for (const Shadow& s : shadows) {
        if (bend.inverseRadius > 0 && (bend.Angle(s.centre) > visibleAngle || !InView(s.centre, s.radius))) continue;
        AddDisc(batch, s.centre + Vector3{0, 0.03f, 0}, {s.radius, 0, 0}, {0, 0, s.radius}, {shade.r, shade.g, shade.b, s.alpha},
                {shade.r, shade.g, shade.b, 0}, 12);
    }
    shadowRange.count = static_cast<GLsizei>(batch.size()) - shadowRange.first;
    // Particles: soft round dots facing the camera, bright in the middle and fading to the rim.
    const Vector3 right = ct.right(), up = ct.up();
    for (int pass = 0; pass < 2; ++pass) {
        BatchRange& range = pass == 0 ? alphaParticles : addedParticles;
        range.first = static_cast<GLint>(batch.size());
        for (ParticleSystem* ps : AnimSystem::Get().particleSystems.Items()) {
            if (!Drawn(*ps) || ps->particleCount() == 0) continue;
            if ((ps->blend == ParticleSystem::Blend::Additive) != (pass == 1)) continue;
            for (const ParticleSystem::Particle& p : ps->Particles()) {
                const float life = ps->LifeFraction(p);
                const Color c = ps->ColorAt(life);
                const float half = ps->SizeAt(life) / 2;
                if (c.a <= 0.004f || half <= 0) continue;
                AddDisc(batch, p.position, right * half, up * half, c, {c.r, c.g, c.b, 0}, 8);
            }
        }
        range.count = static_cast<GLsizei>(batch.size()) - range.first;
    }
    if (batch.empty()) return;
    if (!batchVao) {
        glGenVertexArrays(1, &batchVao);
        glGenBuffers(1, &batchVbo);
        glBindVertexArray(batchVao);
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
        SceneLayout(12);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), reinterpret_cast<void*>(8 * sizeof(float)));
    }
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(SceneVertex)), batch.data(), GL_STREAM_DRAW);
}

void GlRenderer::DrawBatch(GLint first, GLsizei count) {
    if (count <= 0) return;
    glBindVertexArray(batchVao);
    ConstantInstance();
    glDrawArrays(GL_TRIANGLES, first, count);
}

void GlRenderer::DrawSky(const Camera&) {
    if (!planet || !hasRim) return;
    // Behind everything: only the pixels the ball and its things left empty are filled.
    glDepthMask(GL_FALSE);
    glUniform1i(meshShader.Uniform("uFar"), 1);
    glUniform1i(meshShader.Uniform("uLit"), 0);
    glUniform3f(meshShader.Uniform("uGlow"), 0, 0, 0);
    DrawBatch(haloRange.first, haloRange.count);
    DrawClouds();
    glUniform1i(meshShader.Uniform("uFar"), 0);
    glUniform3f(meshShader.Uniform("uGlow"), 0.42f * glow, 0.36f * glow, 0.2f * glow);
    glDepthMask(GL_TRUE);
}

void GlRenderer::DrawClouds() {
    if (planet->clouds <= 0) return;
    if (cloudMeshes.empty())
        for (int v = 0; v < 3; ++v) cloudMeshes.push_back(CloudMesh(v));
    // Round the rim, drifting; over the rim's upper half, where the picture shows sky. The ones
    // further from the rim are drawn first, so the nearer ones lie over them.
    std::map<const Mesh*, std::vector<float>> placed;
    const int count = planet->clouds;
    const float drift = static_cast<float>(Time::realtimeSinceStartup) * planet->cloudSpeed;
    const Color c = planet->cloudColor;
    for (int i = 0; i < count; ++i) {
        // Spread over the rim's upper arc, where the picture shows sky, drifting along it; one
        // that leaves it at an end comes back at the other, off the picture's sides.
        const float u = std::fmod(static_cast<float>(i) / static_cast<float>(count) + drift / (2 * kPi) + 1000.0f, 1.0f);
        const float a = kPi * (0.08f + 0.84f * u);
        const float out = 1.04f + 0.04f * static_cast<float>((i * 5) % 4);
        const Vector3 dir = rim.right * std::cos(a) + rim.up * std::sin(a);
        const Vector3 at = rim.middle + dir * (rim.radius * out);
        const float size = rim.radius * (0.07f + 0.02f * static_cast<float>((i * 7) % 3));
        // Facing the eye, level with the rim's tangent.
        const Quaternion turn = Quaternion::LookRotation(rim.towards, dir);
        const Matrix4 model = Matrix4::Placement(at, turn, {size * 1.6f, size, size});
        const auto& mesh = cloudMeshes[static_cast<size_t>(i) % cloudMeshes.size()];
        Upload(mesh);
        std::vector<float>& data = placed[mesh.get()];
        data.insert(data.end(), model.m.begin(), model.m.end());
        data.insert(data.end(), {c.r, c.g, c.b, c.a, 1 / (size * size * 2.56f), 1 / (size * size), 1 / (size * size), 0});
    }
    glUniform1i(meshShader.Uniform("uLit"), 1);
    // Clouds glow with the sky's light whichever way the sun shines, their facets still shaded.
    const Color fog = RenderSettings::Get().fogColor;
    glUniform3f(meshShader.Uniform("uAmbient"), 0.55f + 0.35f * fog.r, 0.55f + 0.35f * fog.g, 0.55f + 0.35f * fog.b);
    // Drawn with their own depth, between each other only, still behind the ball.
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (auto& [mesh, data] : placed) {
        DrawInstances(meshes.at(mesh), data);
    }
    glDisable(GL_CULL_FACE);
    const Color ambient = RenderSettings::Get().ambientLight;
    glUniform3f(meshShader.Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
}

void GlRenderer::FlushSprites(GLuint texture) {
    const auto end = static_cast<GLint>(spriteBatch.size() / kSpriteFloats);
    if (end > spriteRunStart) spriteRuns.push_back({spriteBatchTexture, spriteRunStart, end - spriteRunStart});
    spriteRunStart = end;
    spriteBatchTexture = texture;
}

void GlRenderer::DrawSpriteRuns() {
    // One upload a frame: a buffer respecified for every run of pictures (a run per item when
    // the items' pictures alternate) made llvmpipe hold tens of MB more, the more so under load.
    if (!spriteRuns.empty()) {
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteBatch.size() * sizeof(float)), spriteBatch.data(),
                     GL_STREAM_DRAW);
        for (const SpriteRun& run : spriteRuns) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
        }
    }
    spriteBatch.clear();
    spriteRuns.clear();
    spriteRunStart = 0;
}

void GlRenderer::DrawSprites(const Transform& eye) {
    // After the meshes, farthest first so that their edges blend over what lies behind.
    for (QueuedSprite& q : scene.sprites)
        q.depth = Vector3::Dot(q.renderer->transform().position() - eye.position(), eye.forward());
    std::stable_sort(scene.sprites.begin(), scene.sprites.end(), [](const QueuedSprite& a, const QueuedSprite& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.renderer->sortingOrder < b.renderer->sortingOrder;
    });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUniform1i(sceneShader.Uniform("uLit"), 0);
    // One draw per run of sprites sharing a texture (all flat ones share the white one): a draw
    // call costs llvmpipe far more than the few vertices it moves, and a field has hundreds.
    spriteBatch.clear();
    spriteBatchTexture = whiteTexture;
    ConstantInstance();
    for (const QueuedSprite& q : scene.sprites) {
        const SpriteRenderer& r = *q.renderer;
        const float half = static_cast<float>(std::max(r.sprite->width, r.sprite->height)) / r.pixelsPerUnit;
        if (bend.inverseRadius > 0 && !InView(r.transform().position(), half * r.transform().lossyScale().magnitude())) continue;
        QueueSprite(r);
    }
    FlushSprites(whiteTexture);
    DrawSpriteRuns();
}

void GlRenderer::QueueSprite(const SpriteRenderer& r) {
    const Sprite& sprite = *r.sprite;
    Color c = Multiply(FromRgba(sprite.rgba), r.color);
    GLuint texture = whiteTexture;
    if (!sprite.imagePath.empty()) {
        const Texture& t = TextureOf(sprite.imagePath);
        if (t.id) {
            texture = t.id;
            c = r.color;  // the picture replaces the flat colour
        }
    }
    if (texture != spriteBatchTexture) FlushSprites(texture);
    const Transform& t = r.transform();
    const float sx = static_cast<float>(sprite.width) / r.pixelsPerUnit * (r.flipX ? -1.0f : 1.0f);
    const float sy = static_cast<float>(sprite.height) / r.pixelsPerUnit * (r.flipY ? -1.0f : 1.0f);
    const Matrix4 model = Matrix4::Placement(t.position(), t.rotation(), t.lossyScale());
    // Corners in the local x/y plane; image row 0 (the top) at v = 0.
    const float corners[4][4] = {{-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}, {0.5f, 0.5f, 1, 0}, {-0.5f, 0.5f, 0, 0}};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        const float lx = corners[i][0] * sx, ly = corners[i][1] * sy;
        const float wx = model.At(0, 0) * lx + model.At(0, 1) * ly + model.At(0, 3);
        const float wy = model.At(1, 0) * lx + model.At(1, 1) * ly + model.At(1, 3);
        const float wz = model.At(2, 0) * lx + model.At(2, 1) * ly + model.At(2, 3);
        spriteBatch.insert(spriteBatch.end(), {wx, wy, wz, 0, 0, -1, corners[i][2], corners[i][3], c.r, c.g, c.b, c.a});
    }
}

namespace {

// Pixels whose centres lie on or inside `r`: where a primitive bounded by `r` can write. A pixel
// whose centre is on an edge may or may not be written; every pixel written lies in this box.
GlRenderer::PixelBox Touched(const Rect& r) {
    return {static_cast<int>(std::floor(r.xMin() - 0.5f)) + 1, static_cast<int>(std::floor(r.yMin() - 0.5f)) + 1,
            static_cast<int>(std::ceil(r.xMax() - 0.5f)) + 1, static_cast<int>(std::ceil(r.yMax() - 0.5f)) + 1};
}

// Pixels whose centres lie strictly inside `r`: a rectangle filling `r` writes every one of them.
GlRenderer::PixelBox Filled(const Rect& r) {
    return {static_cast<int>(std::floor(r.xMin() - 0.5f)) + 1, static_cast<int>(std::floor(r.yMin() - 0.5f)) + 1,
            static_cast<int>(std::ceil(r.xMax() - 0.5f)), static_cast<int>(std::ceil(r.yMax() - 0.5f))};
}

bool Overlap(const Rect& a, const Rect& b) {
    // Touching counts: a pixel centre on a shared edge belongs to one of the two, and which one
    // is the rasteriser's business.
    return a.xMin() <= b.xMax() && b.xMin() <= a.xMax() && a.yMin() <= b.yMax() && b.yMin() <= a.yMax();
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect ToRect(const GlRenderer::PixelBox& p) {
    return {static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1 - p.x0), static_cast<float>(p.y1 - p.y0)};
}

// A rectangle cut into pieces is worth it only while they stay few. 64 lets the open collection
// book's page be cut around its grid of cells (35 in view: at 24 pieces the page was still filled
// under most of them, 1.41 million opaque pixels a frame at 900 x 1600 against 1.06 million; more
// pieces than 64 cut nothing more there).
constexpr size_t kMaxPieces = 64;
constexpr double kMinHoleShare = 1.0 / 64;
// Scene occluders: the UI's largest opaque rectangles, each at least this share of the screen.
constexpr size_t kMaxSceneOccluders = 4;
constexpr float kMinSceneOccluderShare = 0.02f;

}  // namespace

void GlRenderer::FindUi() {
    Runtime& rt = Runtime::Current();
    const uint64_t version = HierarchyVersion::Current();
    if (uiTree.runtime == &rt && uiTree.version == version) return;
    uiTree = UiTree{};
    uiTree.runtime = &rt;
    uiTree.version = version;
    uiTree.canvases = rt.FindObjectsOfType<Canvas>();
    std::map<std::vector<const RectMask2D*>, int> chains;
    for (Graphic* g : rt.FindObjectsOfType<Graphic>()) {
        Canvas* canvas = g->canvas();
        if (!canvas) continue;
        UiTree::Drawn d{.graphic = g, .canvas = canvas, .label = dynamic_cast<Text*>(g), .image = dynamic_cast<Image*>(g)};
        std::vector<const RectMask2D*> masks = RectMask2D::Above(*g->gameObject());
        if (!masks.empty()) {
            auto [at, added] = chains.emplace(std::move(masks), static_cast<int>(uiTree.maskChains.size()));
            if (added) uiTree.maskChains.push_back(at->first);
            d.maskChain = at->second;
        }
        uiTree.graphics.push_back(d);
    }
}

void GlRenderer::GatherUi() {
    uiVertices.clear();
    uiItems.clear();
    uiOccluders.clear();
    FindUi();
    std::vector<Canvas*> canvases;
    for (Canvas* c : uiTree.canvases)
        if (c->enabled) canvases.push_back(c);
    if (canvases.empty()) return;
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // The focused field's caret and composition go over its label.
    const InputField* editing = UISystem::Get().focusedField.Get();
    // Each chain of masks is measured once a frame, however many graphics lie below it.
    std::vector<std::optional<std::optional<Rect>>> chainClips(uiTree.maskChains.size());
    for (Canvas* canvas : canvases) {
        const float scale = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        for (const UiTree::Drawn& d : uiTree.graphics) {
            if (d.canvas != canvas || !d.graphic->enabled) continue;
            std::optional<Rect> clip;
            if (d.maskChain >= 0) {
                auto& known = chainClips[static_cast<size_t>(d.maskChain)];
                if (!known) known = RectMask2D::ClipRectOf(uiTree.maskChains[static_cast<size_t>(d.maskChain)]);
                clip = *known;
            }
            if (clip && (clip->width <= 0 || clip->height <= 0)) continue;  // masked away
            gatherClip.reset();
            if (clip) {
                // Whole pixels that the rectangle covers at least half of, as the rasteriser fills them.
                const int x0 = static_cast<int>(std::lround(clip->xMin())), y0 = static_cast<int>(std::lround(clip->yMin()));
                const int x1 = static_cast<int>(std::lround(clip->xMax())), y1 = static_cast<int>(std::lround(clip->yMax()));
                gatherClip = PixelBox{x0, y0, std::max(x0, x1), std::max(y0, y1)};
            }
            if (d.label) {
                GatherText(*d.label, scale);
                if (editing && editing->textComponent.Get() == d.label) GatherEditing(*editing, scale);
            } else {
                GatherGraphic(*d.graphic, d.image, scale);
            }
        }
    }
}

void GlRenderer::EndItem(GLuint texture, size_t first, bool opaqueTexels) {
    const size_t end = uiVertices.size();
    if (end == first) return;
    UiItem item;
    item.texture = texture;
    item.clip = gatherClip;
    item.first = static_cast<uint32_t>(first);
    item.count = static_cast<uint32_t>(end - first);
    float x0 = uiVertices[first].x, y0 = uiVertices[first].y, x1 = x0, y1 = y0;
    bool opaque = texture == whiteTexture || opaqueTexels;
    for (size_t i = first; i < end; ++i) {
        const UiVertex& v = uiVertices[i];
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        // Over 1 the output is clamped to 1, so it still replaces what is under it.
        opaque = opaque && v.a >= 1;
    }
    const Rect shape{x0, y0, x1 - x0, y1 - y0};
    item.bounds = item.clip ? Intersect(shape, ToRect(*item.clip)) : shape;
    if (item.bounds.width <= 0 || item.bounds.height <= 0) {
        // Outside its mask, or no area at all: nothing to draw.
        uiVertices.resize(first);
        return;
    }
    item.flatRect = texture == whiteTexture && end - first == 6 && IsRect(first, shape, true);
    // Opaque texels are looked for only under a quad that fills its rectangle.
    item.fillsBounds = item.flatRect || opaqueTexels;
    item.opaque = opaque;
    uiItems.push_back(item);
}

bool GlRenderer::IsRect(size_t first, const Rect& shape, bool oneColour) const {
    // The six vertices from `first` on: two triangles that split the rectangle along a diagonal
    // (in one colour, when asked).
    if (uiVertices.size() < first + 6 || shape.width <= 0 || shape.height <= 0) return false;
    const UiVertex& c0 = uiVertices[first];
    int missing[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        unsigned corners = 0;
        for (int k = 0; k < 3; ++k) {
            const UiVertex& v = uiVertices[first + static_cast<size_t>(t * 3 + k)];
            if (oneColour && (v.r != c0.r || v.g != c0.g || v.b != c0.b || v.a != c0.a)) return false;
            const bool left = v.x == shape.xMin(), right = v.x == shape.xMax();
            const bool bottom = v.y == shape.yMin(), top = v.y == shape.yMax();
            if (!(left || right) || !(bottom || top)) return false;
            // Corners counter-clockwise from the bottom left: 0, 1, 2, 3.
            corners |= 1u << (bottom ? (left ? 0 : 1) : (left ? 3 : 2));
        }
        if (__builtin_popcount(corners) != 3) return false;
        missing[t] = __builtin_ctz(~corners & 0xfu);
    }
    return (missing[0] + 2) % 4 == missing[1];
}

void GlRenderer::GatherGraphic(Graphic& graphic, const Image* image, float scale) {
    const VertexHelper& vh = graphic.Mesh();
    if (vh.currentIndexCount() == 0) return;
    Color tint = graphic.DrawTint();
    GLuint texture = whiteTexture;
    if (image && image->sprite) {
        const GLuint picture = image->sprite->imagePath.empty() ? 0 : TextureOf(image->sprite->imagePath).id;
        if (picture)
            texture = picture;
        else
            tint = Multiply(tint, FromRgba(image->sprite->rgba));
    }
    if (tint.a <= 0) return;
    size_t first = uiVertices.size();
    const auto& verts = vh.Vertices();
    for (int i : vh.Indices()) {
        if (i < 0 || i >= vh.currentVertCount()) continue;
        const UIVertex& v = verts[static_cast<size_t>(i)];
        const Color c = Multiply(v.color, tint);
        // Canvas uv has v = 0 at the bottom; pictures are stored top row first.
        uiVertices.push_back({v.position.x * scale, v.position.y * scale, c.r, c.g, c.b, c.a, v.uv.x, 1 - v.uv.y});
    }
    if (texture == whiteTexture || image->type != Image::Type::Sliced || tint.a < 1) return EndItem(texture, first);
    // A sliced panel's middle usually covers the picture's opaque middle: that quad becomes an
    // item of its own that hides what is under it, like a flat rectangle.
    const Texture& picture = TextureOf(image->sprite->imagePath, true);
    const size_t end = uiVertices.size();
    for (size_t q = first; q + 6 <= end; q += 6) {
        if (!OverOpaqueTexels(picture, q)) continue;
        // The quads before it, then the quad, in the order they were made.
        std::vector<UiVertex> rest(uiVertices.begin() + static_cast<ptrdiff_t>(q), uiVertices.end());
        uiVertices.resize(q);
        EndItem(texture, first);
        first = uiVertices.size();
        uiVertices.insert(uiVertices.end(), rest.begin(), rest.begin() + 6);
        EndItem(texture, first, true);
        first = uiVertices.size();
        uiVertices.insert(uiVertices.end(), rest.begin() + 6, rest.end());
        return EndItem(texture, first);
    }
    EndItem(texture, first);
}

bool GlRenderer::OverOpaqueTexels(const Texture& picture, size_t first) const {
    float x0 = uiVertices[first].x, y0 = uiVertices[first].y, x1 = x0, y1 = y0;
    float u0 = uiVertices[first].u, v0 = uiVertices[first].v, u1 = u0, v1 = v0;
    for (size_t i = first; i < first + 6; ++i) {
        const UiVertex& v = uiVertices[i];
        if (v.a < 1) return false;
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        u0 = std::min(u0, v.u), v0 = std::min(v0, v.v), u1 = std::max(u1, v.u), v1 = std::max(v1, v.v);
    }
    if (!IsRect(first, {x0, y0, x1 - x0, y1 - y0}, false)) return false;
    const float tw = (u1 - u0) * static_cast<float>(picture.width), th = (v1 - v0) * static_cast<float>(picture.height);
    // Shrunk, the picture would be read from its smaller mipmaps, which mix in texels from
    // farther out; enlarged, only the texels beside the edge, one each side.
    if (tw <= 0 || th <= 0 || x1 - x0 < tw || y1 - y0 < th) return false;
    const int tx0 = static_cast<int>(std::floor(u0 * static_cast<float>(picture.width))) - 1;
    const int ty0 = static_cast<int>(std::floor(v0 * static_cast<float>(picture.height))) - 1;
    const int tx1 = static_cast<int>(std::ceil(u1 * static_cast<float>(picture.width))) + 1;
    const int ty1 = static_cast<int>(std::ceil(v1 * static_cast<float>(picture.height))) + 1;
    return picture.Opaque(tx0, ty0, tx1, ty1);
}

void GlRenderer::PushRect(Rect r, Color c) {
    const UiVertex q[4] = {{r.xMin(), r.yMin(), c.r, c.g, c.b, c.a, 0, 1},
                           {r.xMax(), r.yMin(), c.r, c.g, c.b, c.a, 1, 1},
                           {r.xMax(), r.yMax(), c.r, c.g, c.b, c.a, 1, 0},
                           {r.xMin(), r.yMax(), c.r, c.g, c.b, c.a, 0, 0}};
    for (int i : {0, 1, 2, 0, 2, 3}) uiVertices.push_back(q[i]);
}

void GlRenderer::GatherText(Text& label, float scale) {
    RectTransform* rect = label.rectTransform();
    if (!rect || label.text.empty()) return;
    const Color c = label.DrawnColor();
    if (c.a <= 0) return;
    // A pressed button's squeeze shrinks its label's lines with it.
    const float squeeze = label.pressScale;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(label.fontSize) * scale * squeeze)));
    const Rect squeezed = label.Squeezed(rect->CanvasRect());
    const Rect r{squeezed.x * scale, squeezed.y * scale, squeezed.width * scale, squeezed.height * scale};
    const bool bold = label.fontStyle == Text::FontStyle::Bold;
    // Each line a label of its own, placed where the UI layer's layout puts it.
    for (const TextLine& line : label.Layout().lines) {
        if (line.text.empty()) continue;
        const TextCache::Label* drawn = text.Get(Utf8::Encode(line.text), pixelSize, frame, bold);
        if (!drawn) return;
        const float w = static_cast<float>(drawn->width), h = static_cast<float>(drawn->height);
        // Whole pixels keep the glyphs sharp.
        const float x = std::round(r.x + line.x * scale * squeeze);
        const float y = std::round(r.yMax() - line.top * scale * squeeze - h);
        const size_t first = uiVertices.size();
        PushRect({x, y, w, h}, c);
        EndItem(drawn->texture, first);
    }
}

void GlRenderer::GatherEditing(const InputField& field, float scale) {
    const Text* label = field.textComponent.Get();
    if (!label) return;
    const float alpha = label->DrawnColor().a;
    auto toScreen = [scale](Rect r) { return Rect{r.x * scale, r.y * scale, r.width * scale, r.height * scale}; };
    if (auto underline = field.CompositionUnderline()) {
        Color c = label->color;
        c.a *= alpha;
        Rect u = toScreen(*underline);
        u.height = std::max(1.0f, u.height);
        const size_t first = uiVertices.size();
        PushRect(u, c);
        EndItem(whiteTexture, first);
    }
    if (auto caret = field.CaretRect()) {
        Color c = field.caretColor;
        c.a *= alpha;
        Rect k = toScreen(*caret);
        k.width = std::max(1.0f, k.width);
        const size_t first = uiVertices.size();
        PushRect(k, c);
        EndItem(whiteTexture, first);
    }
}

bool GlRenderer::Cut(const Rect& r, std::vector<Rect>& pieces) {
    // The holes that take most of the rectangle first; those taking little of it would only
    // split it into many small pieces.
    const double area = static_cast<double>(r.width) * r.height;
    holes.clear();
    for (const PixelBox& o : uiOccluders) {
        const Rect hole = Intersect(r, ToRect(o));
        const double taken = static_cast<double>(hole.width) * hole.height;
        if (taken >= area * kMinHoleShare) holes.push_back({taken, ToRect(o)});
    }
    if (holes.empty()) return false;
    std::stable_sort(holes.begin(), holes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    pieces.assign(1, r);
    std::vector<Rect> next;
    for (const auto& [taken, hole] : holes) {
        next.clear();
        for (const Rect& p : pieces) Subtract(p, hole, next);
        if (next.size() <= kMaxPieces) pieces.swap(next);
    }
    return true;
}

void GlRenderer::HideCoveredUi() {
    // From the top down: what lies wholly under a later opaque rectangle is dropped, a flat
    // rectangle partly under one is cut down to what shows, and each opaque rectangle then hides
    // what comes before it.
    std::vector<Rect> pieces;
    for (size_t n = uiItems.size(); n-- > 0;) {
        UiItem& item = uiItems[n];
        const PixelBox touched = Touched(item.bounds);
        bool hidden = false;
        for (const PixelBox& o : uiOccluders)
            if (o.Contains(touched)) {
                hidden = true;
                break;
            }
        if (hidden) {
            item.count = 0;
            continue;
        }
        if (item.flatRect && Cut(item.bounds, pieces)) {
            if (pieces.empty()) {
                item.count = 0;
                continue;
            }
            // The pieces lie inside the mask already, so they need no scissor.
            const UiVertex v = uiVertices[item.first];
            const size_t first = uiVertices.size();
            for (const Rect& p : pieces) PushRect(p, {v.r, v.g, v.b, v.a});
            item.first = static_cast<uint32_t>(first);
            item.count = static_cast<uint32_t>(uiVertices.size() - first);
            item.clip.reset();
        }
        if (item.opaque && item.fillsBounds) {
            const PixelBox filled = Filled(item.bounds);
            if (filled.x0 < filled.x1 && filled.y0 < filled.y1) uiOccluders.push_back(filled);
        }
    }
}

void GlRenderer::OrderUi() {
    // Items that share no pixel may be drawn in either order. An item's layer is one above the
    // highest of the earlier items it overlaps, so items of one layer never overlap; drawn layer
    // by layer, each layer's items grouped by texture, mask and blending, the picture is the
    // same with a draw per group instead of a draw per item.
    std::vector<UiItem*> live;
    live.reserve(uiItems.size());
    for (UiItem& item : uiItems)
        if (item.count > 0) live.push_back(&item);
    for (size_t i = 0; i < live.size(); ++i) {
        int layer = 0;
        for (size_t j = 0; j < i; ++j)
            if (live[j]->layer >= layer && Overlap(live[i]->bounds, live[j]->bounds)) layer = live[j]->layer + 1;
        live[i]->layer = layer;
    }
    auto clipKey = [](const std::optional<PixelBox>& c) {
        return c ? std::array<int, 5>{1, c->x0, c->y0, c->x1, c->y1} : std::array<int, 5>{0, 0, 0, 0, 0};
    };
    std::stable_sort(live.begin(), live.end(), [&](const UiItem* a, const UiItem* b) {
        if (a->layer != b->layer) return a->layer < b->layer;
        if (a->opaque != b->opaque) return a->opaque > b->opaque;
        if (a->texture != b->texture) return a->texture < b->texture;
        return clipKey(a->clip) < clipKey(b->clip);
    });
    uiDrawn.clear();
    uiRuns.clear();
    for (const UiItem* item : live) {
        const auto first = static_cast<GLint>(uiDrawn.size());
        uiDrawn.insert(uiDrawn.end(), uiVertices.begin() + item->first, uiVertices.begin() + item->first + item->count);
        UiRun* last = uiRuns.empty() ? nullptr : &uiRuns.back();
        if (last && last->texture == item->texture && last->opaque == item->opaque && last->clip == item->clip) {
            last->count += static_cast<GLsizei>(item->count);
        } else {
            uiRuns.push_back({item->texture, item->clip, item->opaque, first, static_cast<GLsizei>(item->count)});
        }
    }
}

void GlRenderer::HideSceneUnderUi(const Camera& camera) {
    // The UI's large opaque rectangles go into the depth buffer at the nearest depth, so that
    // the scene's fragments under them fail the depth test before they are shaded. A fragment
    // at the very near plane still passes; the rectangle drawn over it later hides it anyway.
    occluderVertices.clear();
    const Rect view = camera.pixelRect();
    for (const PixelBox& o : sceneOccluders)
        if (Overlap(ToRect(o), view)) {
            std::swap(occluderVertices, uiVertices);
            PushRect(ToRect(o), Color::white());
            std::swap(occluderVertices, uiVertices);
        }
    if (occluderVertices.empty()) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    uiFlatShader.Use();
    glUniform2f(uiFlatShader.Uniform("uScreen"), static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (offscreen) {
        // The screen's pixels onto the scene's own: its rectangle fills the framebuffer.
        const float sx = static_cast<float>(fboWidth) / viewRect.width, sy = static_cast<float>(fboHeight) / viewRect.height;
        glViewport(static_cast<GLint>(std::lround(-viewRect.x * sx)), static_cast<GLint>(std::lround(-viewRect.y * sy)),
                   static_cast<GLsizei>(std::lround(static_cast<float>(Screen::width()) * sx)),
                   static_cast<GLsizei>(std::lround(static_cast<float>(Screen::height()) * sy)));
    } else {
        glViewport(0, 0, Screen::width(), Screen::height());
    }
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(occluderVertices.size() * sizeof(UiVertex)),
                 occluderVertices.data(), GL_STREAM_DRAW);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDepthRange(0, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(occluderVertices.size()));
    glDepthRange(0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // NOTE: apart from the scene, as the UI is (see Draw): binned with it, the same frames took
    // over a second.
    glFlush();
}

void GlRenderer::PickSceneOccluders() {
    sceneOccluders.clear();
    const float screen = static_cast<float>(Screen::width()) * static_cast<float>(Screen::height());
    for (const PixelBox& o : uiOccluders)
        if (static_cast<float>(o.area()) >= kMinSceneOccluderShare * screen) sceneOccluders.push_back(o);
    std::stable_sort(sceneOccluders.begin(), sceneOccluders.end(),
                     [](const PixelBox& a, const PixelBox& b) { return a.area() > b.area(); });
    // One inside another hides nothing more (a panel's frame, its page, its list).
    std::vector<PixelBox> kept;
    for (const PixelBox& o : sceneOccluders) {
        bool inside = false;
        for (const PixelBox& k : kept) inside = inside || k.Contains(o);
        if (!inside && kept.size() < kMaxSceneOccluders) kept.push_back(o);
    }
    sceneOccluders.swap(kept);
}

void GlRenderer::DrawUi() {
    if (uiRuns.empty()) return;
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_DEPTH_TEST);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float screen[2] = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    uiFlatShader.Use();
    glUniform2f(uiFlatShader.Uniform("uScreen"), screen[0], screen[1]);
    uiShader.Use();
    glUniform2f(uiShader.Uniform("uScreen"), screen[0], screen[1]);
    glUniform1i(uiShader.Uniform("uTexture"), 0);
    bool flat = false;  // uiShader in use
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    // One upload a frame; the draws take their ranges of it.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiDrawn.size() * sizeof(UiVertex)), uiDrawn.data(), GL_STREAM_DRAW);
    std::optional<PixelBox> scissor;
    glDisable(GL_SCISSOR_TEST);
    bool blending = true;
    glEnable(GL_BLEND);
    GLuint bound = 0;
    for (const UiRun& run : uiRuns) {
        if (run.clip != scissor) {
            scissor = run.clip;
            if (scissor) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(scissor->x0, scissor->y0, scissor->x1 - scissor->x0, scissor->y1 - scissor->y0);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        // Alpha 1 replaces what is under it, blended or not; unblended is cheaper to fill.
        if (run.opaque == blending) {
            blending = !run.opaque;
            if (blending) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
        }
        if ((run.texture == whiteTexture) != flat) {
            flat = !flat;
            if (flat) uiFlatShader.Use();
            else uiShader.Use();
        }
        if (!flat && run.texture != bound) {
            bound = run.texture;
            glBindTexture(GL_TEXTURE_2D, bound);
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace Engine
