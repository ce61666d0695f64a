#pragma once
// Draws the current runtime's picture with core-profile OpenGL: the window cleared black (the
// letterbox bars), then each active camera in increasing depth inside its pixelRect (cleared to
// its background colour): meshes lit by the directional lights plus ambient and fogged, then
// sprites as quads, depth-tested; then every active Canvas's graphics over the whole screen in
// canvas order (sortingOrder, then hierarchy order): vertex colours times the graphic's state
// tint and canvas-group alpha, clipped by scissor to their RectMask2Ds, text line by line as the
// UI layer lays it out, and the focused input field's caret and composition underline. Needs a current GL context for its whole
// life; Screen's size must be the drawable's size in pixels.
//
// The picture is as if every graphic were drawn in that order, but llvmpipe fills it faster: the
// UI is gathered before the cameras draw; what lies outside its masks or wholly under a later
// opaque rectangle (one colour, alpha 1, untextured) is left out and flat rectangles partly under
// one are cut to what shows; what remains is drawn in a few draws of one vertex upload, grouped
// by texture, mask and blending where the order does not matter (items that share no pixel),
// opaque groups unblended. The largest opaque rectangles go into the depth buffer first, so the
// scene under an open window is not shaded.
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Sprite.h"
#include "engine/front/sdl/FontFile.h"
#include "engine/front/sdl/GlShader.h"
#include "engine/front/sdl/TextCache.h"
#include "engine/front/sdl/WorldGeometry.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Canvas;
class Graphic;
class Image;
class InputField;
class Planet;
class RectMask2D;
class Runtime;
class RenderWorld;
class SpriteRenderer;
class Text;
class Transform;

class GlRenderer {
public:
    // Text is drawn in `font`; with none, labels are left out (FindGameFont has said why).
    static Result<std::unique_ptr<GlRenderer>> Create(const std::optional<FontFile>& font);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // One picture of the current runtime into the bound framebuffer.
    void Draw();

    // The 3D scene's pixels: Full draws it at the screen's resolution; Adaptive draws it at a
    // share of it (from kMinSceneScale to 1 of each side, then stretched to the camera's
    // rectangle) that follows the frame times noted, so that frames hold to the budget: lowered
    // a step while frames are over it and the next step down was not measured lately to be no
    // faster, raised while they are well under it or the step up costs no more; the levels'
    // times are measured afresh every ten seconds. The UI is drawn at full resolution either way.
    enum class Resolution { Full, Adaptive };
    void SetResolution(Resolution mode);
    // The whole of the last frame (update, picture, GL finished), seconds: Adaptive's measure.
    void NoteFrameTime(double seconds);
    float sceneScale() const { return scale; }  // of each side, 1 at full resolution
    static constexpr float kMinSceneScale = 0.5f;
    static constexpr double kFrameBudget = 0.0145;  // seconds: 60 a second with room to spare

    // Whole pixels [x0, x1) x [y0, y1), screen coordinates.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Contains(const PixelBox& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
        long area() const { return static_cast<long>(x1 - x0) * (y1 - y0); }
        bool operator==(const PixelBox&) const = default;
    };

private:
    explicit GlRenderer(const std::optional<FontFile>& font)
        : text(font ? font->path : "", font ? font->face : 0, font ? font->boldPath : "", font ? font->boldFace : 0) {}

    struct GpuMesh {
        std::shared_ptr<const Mesh> mesh;  // kept so the key cannot be reused while cached
        GLuint vao = 0, vbo = 0;
        GLsizei vertexCount = 0;
    };
    struct Texture {
        GLuint id = 0;  // 0: the file did not load; the sprite's flat colour is drawn
        int width = 0, height = 0;
        // For pictures drawn sliced (panels, frames): (width + 1) x (height + 1) sums of the texels
        // with alpha 255 above and left of each corner, so that a quad over a wholly opaque part
        // of the picture can hide what is under it. Empty for other pictures.
        std::vector<uint32_t> opaqueSums;
        bool Opaque(int x0, int y0, int x1, int y1) const;  // texels [x0, x1) x [y0, y1), top row 0
    };
    struct UiVertex {
        float x, y;        // screen pixels
        float r, g, b, a;
        float u, v;
    };

    // A frame: the scene collected once from the RenderWorld's registries (cameras, lights,
    // mesh placements, sprites), then per camera its view, its meshes and its sprites.
    void CollectScene();
    void CollectLights(RenderWorld& world);
    void CollectMeshes(RenderWorld& world);
    void CollectShadows(RenderWorld& world);
    void CollectHighlight(RenderWorld& world);
    void DrawCamera(Camera& camera);
    bool BeginView(const Camera& camera);  // false: the camera's rectangle is empty
    void EndView();                        // the scene drawn at its own resolution onto the screen
    void SetSceneUniforms(GlShader& shader, const Matrix4& view, const Matrix4& projection);
    void DrawGround(const Camera& camera);
    void DrawMeshes(const Camera& camera);
    void DrawSky(const Camera& camera);
    void BuildBatch(const Camera& camera);  // the frame's shadows and particles for this camera
    void DrawBatch(GLint first, GLsizei count);
    void DrawClouds();
    // Whether a ball of `radius` metres round a world point, bent, may show in the picture of
    // the camera being drawn (always, for an orthographic one).
    bool InView(Vector3 world, float radius) const;
    // One instanced draw of a mesh, kInstanceFloats of `data` an instance.
    void DrawInstances(const GpuMesh& mesh, const std::vector<float>& data);
    void DrawSprites(const Transform& eye);
    void QueueSprite(const SpriteRenderer& renderer);
    void FlushSprites(GLuint nextTexture);
    void DrawSpriteRuns();
    // The UI of a frame: gathered before the cameras draw (every canvas's graphics, text lines
    // and caret as items of triangles), cut down to what shows, ordered into few draws, and drawn
    // over the cameras' pictures.
    void GatherUi();
    void FindUi();  // uiTree, again when the hierarchy changed
    void GatherGraphic(Graphic& graphic, const Image* image, float scale);
    void GatherText(Text& label, float scale);
    void GatherEditing(const InputField& field, float scale);  // caret and composition underline
    void PushRect(Rect r, Color c);  // screen pixels, flat
    // The vertices from firstVertex on, as one item; `opaqueTexels`: they are one quad over texels
    // of alpha 1 only.
    void EndItem(GLuint texture, size_t firstVertex, bool opaqueTexels = false);
    bool IsRect(size_t firstVertex, const Rect& shape, bool oneColour) const;
    // The six vertices from firstVertex on fill a rectangle, alpha 1, over opaque texels of `picture`
    // drawn no smaller than they are.
    bool OverOpaqueTexels(const Texture& picture, size_t firstVertex) const;
    void HideCoveredUi();
    // `r` less the later opaque rectangles that take much of it, as a few rectangles; false when
    // none does.
    bool Cut(const Rect& r, std::vector<Rect>& pieces);
    void PickSceneOccluders();
    void OrderUi();
    void HideSceneUnderUi(const Camera& camera);
    void DrawUi();
    const GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
    const Texture& TextureOf(const std::string& path, bool sliced = false);
    void SweepMeshes();

    GlShader meshShader;   // untextured: meshes, ground, sky, shadows, particles
    GlShader sceneShader;  // textured: sprites
    GlShader uiShader, uiFlatShader;
    GLuint spriteVao = 0, spriteVbo = 0;  // the frame's sprites, in world space
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTexture = 0;
    std::map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::string, Texture> textures;  // by image path
    TextCache text;
    GLuint instanceVbo = 0;  // per-instance data of the mesh being drawn
    std::map<const Mesh*, std::vector<float>> instances;  // the frame's placements by mesh, collected once
    std::vector<float> spriteBatch;
    GLuint spriteBatchTexture = 0;
    // Runs of the frame's sprite vertices sharing a texture: one upload, a draw per run.
    struct SpriteRun {
        GLuint texture;
        GLint first;
        GLsizei count;
    };
    std::vector<SpriteRun> spriteRuns;
    GLint spriteRunStart = 0;
    static constexpr int kMaxLights = 4;
    struct QueuedSprite {
        SpriteRenderer* renderer;
        float depth;  // metres along the drawing camera's forward axis
    };
    // What this frame draws, collected once for every camera.
    struct SceneFrame {
        std::vector<Camera*> cameras;  // enabled, by increasing depth
        int lights = 0;                // directional, at most kMaxLights
        float lightDirections[kMaxLights * 3] = {};  // where each light travels, unit
        float lightColors[kMaxLights * 3] = {};      // colour times intensity
        std::vector<QueuedSprite> sprites;  // with a picture, in registration order until sorted
    } scene;
    // One graphic, text line or caret as the UI draws it.
    struct UiItem {
        GLuint texture = 0;
        std::optional<PixelBox> clip;  // the scissor of its masks; none: not masked
        Rect bounds;                   // screen pixels its triangles cover, inside clip
        bool opaque = false;           // alpha 1 throughout, untextured or over opaque texels: it replaces what is under it
        bool flatRect = false;         // untextured, one colour, two triangles filling bounds' rectangle
        bool fillsBounds = false;      // two triangles filling bounds' rectangle (textured or not)
        uint32_t first = 0, count = 0; // its vertices in uiVertices; count 0: not drawn
        int layer = 0;
    };
    struct UiRun {
        GLuint texture;
        std::optional<PixelBox> clip;
        bool opaque;  // drawn without blending
        GLint first;
        GLsizei count;
    };
    // What the UI is made of: every canvas and graphic active in the hierarchy, with what a
    // frame would otherwise look up for each graphic (its canvas, kind, masks). Found again
    // when the hierarchy changes; `enabled` flags, sorting orders and rectangles are read each
    // frame.
    struct UiTree {
        const Runtime* runtime = nullptr;
        uint64_t version = 0;  // HierarchyVersion when found; 0: never
        std::vector<Canvas*> canvases;  // in hierarchy order
        struct Drawn {
            Graphic* graphic = nullptr;
            Canvas* canvas = nullptr;
            Text* label = nullptr;   // the graphic when it is a Text
            Image* image = nullptr;  // the graphic when it is an Image
            int maskChain = -1;      // into maskChains; -1: no mask above it
        };
        std::vector<Drawn> graphics;  // in hierarchy order
        std::vector<std::vector<const RectMask2D*>> maskChains;
    } uiTree;
    std::vector<UiVertex> uiVertices;   // the items' triangles, as gathered
    std::vector<UiItem> uiItems;        // in drawing order
    std::optional<PixelBox> gatherClip; // the mask of the graphic being gathered
    std::vector<PixelBox> uiOccluders;  // pixels the UI's opaque rectangles fill
    std::vector<PixelBox> sceneOccluders;  // the largest of them, kept out of the scene's shading
    std::vector<UiVertex> occluderVertices;
    std::vector<std::pair<double, Rect>> holes;  // Cut's, by the area they take
    std::vector<UiVertex> uiDrawn;      // the items' triangles in the order drawn, uploaded at once
    std::vector<UiRun> uiRuns;
    long frame = 0;

    // The round world, for the camera being drawn.
    const Planet* planet = nullptr;
    WorldBend bend;
    float visibleAngle = 0;  // radians from the top; meshes further round are not drawn
    GLuint groundVao = 0, groundVbo = 0;
    GLsizei groundVertices = 0;
    std::optional<std::array<float, 4>> groundKey;  // where the grid was built: cell x, z, size, reach
    std::vector<SceneVertex> scratch;
    // The frame's shadows: where, how wide, how dark.
    struct Shadow {
        Vector3 centre;
        float radius, alpha;
    };
    std::vector<Shadow> shadows;
    std::set<const void*> glowing;  // the highlighted object's mesh renderers
    float glow = 0;                  // the highlight's strength this frame, 0 to 1
    // Per camera: the batch of untextured world-space triangles (sky, shadows, particles),
    // uploaded once and drawn in ranges.
    GLuint batchVao = 0, batchVbo = 0;
    std::vector<SceneVertex> batch;
    struct BatchRange {
        GLint first = 0;
        GLsizei count = 0;
    } haloRange, shadowRange, alphaParticles, addedParticles;
    Rim rim;
    bool hasRim = false;
    std::vector<std::shared_ptr<const Mesh>> cloudMeshes;
    std::vector<float> visible;  // instance data of one mesh that the camera can see
    std::map<const Mesh*, float> meshReach;  // metres from the mesh's origin to its farthest vertex
    Matrix4 cullView;  // the camera being drawn: world to its space
    bool cullPerspective = false;
    float cullTanX = 1, cullTanY = 1;  // the picture's half extents at 1 m
    // The scene at its own resolution (Adaptive, below full): drawn into this, then stretched.
    Resolution resolution = Resolution::Full;
    float scale = 1;
    double frameAverage = 0;  // seconds, smoothed, at the present scale
    int framesNoted = 0, framesSinceChange = 0, framesSinceForget = 0;
    static constexpr float kScaleStep = 0.125f;
    static constexpr int kLevels = 5;           // scales 1, 7/8, 3/4, 5/8, 1/2
    static constexpr int kForgetFrames = 600;   // ten seconds at 60 a second
    int level = 0;                              // the present scale's
    std::array<double, kLevels> levelAverage{};  // seconds a frame took at each level lately; 0 unknown
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboWidth = 0, fboHeight = 0;
    bool offscreen = false;  // this camera draws into fbo
    Rect viewRect;           // the camera's rectangle on the screen, pixels
};

}  // namespace Engine
