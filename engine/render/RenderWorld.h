#pragma once
// The renderer's state of one runtime: the screen size, the render settings and the live
// cameras, lights and renderers (registered from their creation to their destruction, so a
// scene's are listed once it is loaded). Data only; the desktop front end reads it to draw.
#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;

class RenderWorld : public EngineSystem {
public:
    static RenderWorld& Get() { return Runtime::Current().System<RenderWorld>(); }

    int screenWidth = 900;   // pixels
    int screenHeight = 1600;  // pixels
    RenderSettings settings;
    LiveList<Camera> cameras;  // created cameras, in creation order
    LiveList<Light> lights;                    // the same, for each kind
    LiveList<MeshRenderer> meshRenderers;
    LiveList<SpriteRenderer> spriteRenderers;
};

}  // namespace Engine
