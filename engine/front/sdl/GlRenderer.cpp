#include "engine/front/sdl/GlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Light.h"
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
constexpr int kInstanceFloats = 23;  // placement (4 x 4, by column), colour, 1 / scale^2

const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per vertex for the sprite batch (in world space, so its placement stays the constant
// identity); per instance for meshes.
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;          // locations 4 to 7
layout(location = 8) in vec3 aInverseScale2;  // 1 / scale^2 per axis: mat3(aModel) * (n / s^2) = R * (n / s)
layout(location = 9) in vec4 aVertexColor;    // a mesh's own colour per vertex (white when it has none)
uniform mat4 uView;
uniform mat4 uProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vDepth;
void main() {
    vColor = aColor * aVertexColor;
    vec4 view = uView * (aModel * vec4(aPosition, 1.0));
    vDepth = view.z;
    vNormal = mat3(aModel) * (aNormal * aInverseScale2);
    vUv = aUv;
    gl_Position = uProjection * view;
}
)";

const char* kSceneFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vDepth;
uniform vec4 uColor;
uniform int uLit;
uniform sampler2D uTexture;
uniform int uLightCount;
uniform vec3 uLightDirection[4];  // where the light travels, world space, unit
uniform vec3 uLightColor[4];      // colour times intensity
uniform vec3 uAmbient;
uniform int uFogMode;             // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFog;                // start, end (metres), density (per metre)
out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor * texture(uTexture, vUv);
    if (c.a < 0.004) discard;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
        c.rgb *= light;
    }
    float d = abs(vDepth);
    float f = 1.0;
    if (uFogMode == 1) f = (uFog.y - d) / max(uFog.y - uFog.x, 1e-4);
    else if (uFogMode == 2) f = exp(-uFog.z * d);
    else if (uFogMode == 3) f = exp(-(uFog.z * d) * (uFog.z * d));
    c.rgb = mix(uFogColor, c.rgb, clamp(f, 0.0, 1.0));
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
}

}  // namespace

Result<std::unique_ptr<GlRenderer>> GlRenderer::Create(const std::optional<FontFile>& font) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(font));
    auto scene = GlShader::Build(kSceneVertex, kSceneFragment);
    if (!scene) return Fail(scene.error());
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
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteVertexArrays(1, &it->second.vao);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

const GlRenderer::Texture& GlRenderer::TextureOf(const std::string& path) {
    if (auto it = textures.find(path); it != textures.end()) return it->second;
    Texture t;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warning("the picture " + path + " does not load (" + IMG_GetError() + "): drawn in its flat colour");
    } else {
        t.width = rgba->w;
        t.height = rgba->h;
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
    CollectLights(world);
    CollectMeshes(world);
    scene.sprites.clear();
    for (SpriteRenderer* r : world.spriteRenderers.Items())
        if (Drawn(*r) && r->sprite && r->pixelsPerUnit > 0) scene.sprites.push_back({r, 0});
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
                                 SafeInverse(s.y * s.y), SafeInverse(s.z * s.z)});
    }
}

bool GlRenderer::BeginView(const Camera& camera) {
    const Rect p = camera.pixelRect();
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    const int w = static_cast<int>(std::lround(p.xMax())) - x, h = static_cast<int>(std::lround(p.yMax())) - y;
    if (w <= 0 || h <= 0) return false;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    const Color bg = camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlRenderer::DrawCamera(Camera& camera) {
    if (!BeginView(camera)) return;
    HideSceneUnderUi(camera);

    const Transform& ct = camera.transform();
    const Matrix4 view = Matrix4::View(ct.position(), ct.rotation());
    const Matrix4 projection = camera.projectionMatrix();

    sceneShader.Use();
    glUniformMatrix4fv(sceneShader.Uniform("uView"), 1, GL_FALSE, view.data());
    glUniformMatrix4fv(sceneShader.Uniform("uProjection"), 1, GL_FALSE, projection.data());
    SetSceneUniforms();
    DrawMeshes();
    DrawSprites(ct);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::SetSceneUniforms() {
    const RenderSettings& settings = RenderSettings::Get();
    glUniform1i(sceneShader.Uniform("uTexture"), 0);
    glUniform3f(sceneShader.Uniform("uAmbient"), settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b);
    int fogMode = 0;
    if (settings.fog)
        fogMode = settings.fogMode == FogMode::Linear ? 1 : settings.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(sceneShader.Uniform("uFogMode"), fogMode);
    glUniform3f(sceneShader.Uniform("uFogColor"), settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform3f(sceneShader.Uniform("uFog"), settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity);
    glUniform1i(sceneShader.Uniform("uLightCount"), scene.lights);
    glUniform3fv(sceneShader.Uniform("uLightDirection"), kMaxLights, scene.lightDirections);
    glUniform3fv(sceneShader.Uniform("uLightColor"), kMaxLights, scene.lightColors);
}

void GlRenderer::DrawMeshes() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // meshes are closed or seen from their front; no winding to trust
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glUniform1i(sceneShader.Uniform("uLit"), 1);
    glUniform4f(sceneShader.Uniform("uColor"), 1, 1, 1, 1);
    for (auto& [mesh, data] : instances) {
        if (data.empty()) continue;
        const GpuMesh& g = meshes.at(mesh);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        for (int column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(4 + column);
            glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(column * 4 * sizeof(float)));
            glVertexAttribDivisor(4 + column, 1);
        }
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16 * sizeof(float)));
        glVertexAttribDivisor(3, 1);
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20 * sizeof(float)));
        glVertexAttribDivisor(8, 1);
        glDrawArraysInstanced(GL_TRIANGLES, 0, g.vertexCount, static_cast<GLsizei>(data.size() / kInstanceFloats));
    }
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
    for (const QueuedSprite& q : scene.sprites) QueueSprite(*q.renderer);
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

void GlRenderer::EndItem(GLuint texture, size_t first) {
    const size_t end = uiVertices.size();
    if (end == first) return;
    UiItem item;
    item.texture = texture;
    item.clip = gatherClip;
    item.first = static_cast<uint32_t>(first);
    item.count = static_cast<uint32_t>(end - first);
    float x0 = uiVertices[first].x, y0 = uiVertices[first].y, x1 = x0, y1 = y0;
    bool opaque = texture == whiteTexture;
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
    item.flatRect = texture == whiteTexture && IsFlatRect(first, shape);
    item.opaque = opaque;
    uiItems.push_back(item);
}

bool GlRenderer::IsFlatRect(size_t first, const Rect& shape) const {
    // Two triangles that split the rectangle along a diagonal, in one colour.
    if (uiVertices.size() - first != 6 || shape.width <= 0 || shape.height <= 0) return false;
    const UiVertex& c0 = uiVertices[first];
    int missing[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        unsigned corners = 0;
        for (int k = 0; k < 3; ++k) {
            const UiVertex& v = uiVertices[first + static_cast<size_t>(t * 3 + k)];
            if (v.r != c0.r || v.g != c0.g || v.b != c0.b || v.a != c0.a) return false;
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
    const size_t first = uiVertices.size();
    const auto& verts = vh.Vertices();
    for (int i : vh.Indices()) {
        if (i < 0 || i >= vh.currentVertCount()) continue;
        const UIVertex& v = verts[static_cast<size_t>(i)];
        const Color c = Multiply(v.color, tint);
        // Canvas uv has v = 0 at the bottom; pictures are stored top row first.
        uiVertices.push_back({v.position.x * scale, v.position.y * scale, c.r, c.g, c.b, c.a, v.uv.x, 1 - v.uv.y});
    }
    EndItem(texture, first);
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
        for (const Rect& p : pieces) {
            if (!(p.xMin() < hole.xMax() && hole.xMin() < p.xMax() && p.yMin() < hole.yMax() && hole.yMin() < p.yMax())) {
                next.push_back(p);
                continue;
            }
            // What of p lies below, above, left and right of the hole.
            const float y0 = std::max(p.yMin(), hole.yMin()), y1 = std::min(p.yMax(), hole.yMax());
            if (p.yMin() < hole.yMin()) next.push_back(Rect::MinMax({p.xMin(), p.yMin()}, {p.xMax(), hole.yMin()}));
            if (hole.yMax() < p.yMax()) next.push_back(Rect::MinMax({p.xMin(), hole.yMax()}, {p.xMax(), p.yMax()}));
            if (p.xMin() < hole.xMin()) next.push_back(Rect::MinMax({p.xMin(), y0}, {hole.xMin(), y1}));
            if (hole.xMax() < p.xMax()) next.push_back(Rect::MinMax({hole.xMax(), y0}, {p.xMax(), y1}));
        }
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
        if (item.opaque && item.flatRect) {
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
    glViewport(0, 0, Screen::width(), Screen::height());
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
