#pragma once
// The renderer's state of one runtime: the screen size, the render settings and the live
// cameras, lights and renderers (registered from their creation to their destruction, so a
// scene's are listed once it is loaded). Data only; the desktop front end reads it to draw.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/LiveList.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

class Camera;
class GameObject;
class GroundShadow;
class Light;
class Planet;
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
    LiveList<Planet> planets;
    LiveList<GroundShadow> groundShadows;

    // The object under edit: its meshes (and its children's) are drawn with a soft pulse of
    // light, `highlightPeriod` seconds of real time a beat. None: nothing pulses.
    Handle<GameObject> highlighted;
    float highlightPeriod = 1.2f;
};

}  // namespace Engine
