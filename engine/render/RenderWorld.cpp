/*
 * Ties the render components to the current runtime: creation adds a component to the matching
 * RenderWorld list and destruction removes it, so those lists hold plain pointers to live objects
 * only. Screen and RenderSettings keep no state of their own and read or write the same
 * RenderWorld. The one calculation here is the planet's ground colour.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include <cmath>

#include "engine/render/GroundShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Planet.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

RenderSettings& RenderSettings::Get() { return RenderWorld::Get().settings; }

int Screen::width() { return RenderWorld::Get().screenWidth; }
int Screen::height() { return RenderWorld::Get().screenHeight; }
void Screen::SetResolution(int width, int height) {
    RenderWorld& w = RenderWorld::Get();
    w.screenWidth = std::max(width, 1);
    w.screenHeight = std::max(height, 1);
}

void Light::OnCreate() { RenderWorld::Get().lights.Add(this); }
void Light::OnDestroy() { RenderWorld::Get().lights.Remove(this); }
void MeshRenderer::OnCreate() { RenderWorld::Get().meshRenderers.Add(this); }
void MeshRenderer::OnDestroy() { RenderWorld::Get().meshRenderers.Remove(this); }
void Planet::OnCreate() { RenderWorld::Get().planets.Add(this); }
void Planet::OnDestroy() { RenderWorld::Get().planets.Remove(this); }
void GroundShadow::OnCreate() { RenderWorld::Get().groundShadows.Add(this); }
void GroundShadow::OnDestroy() { RenderWorld::Get().groundShadows.Remove(this); }

Color Planet::GroundAt(Vector3 point) const {
    Color c = groundColor;
    // Patches blend in list order, so where two overlap the later one covers the earlier.
    for (const Patch& p : patches) {
        const float dx = point.x - p.centre.x, dz = point.z - p.centre.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float edge = std::max(p.edge, 1e-3f);
        // With radius 10 and edge 4, w is 1 up to 6 m from the centre, 0.5 at 8 m and 0 from 10 m
        // on. The floor on `edge` avoids a division by zero.
        const float w = std::clamp((p.radius - d) / edge, 0.0f, 1.0f);
        if (w <= 0) continue;
        const float k = w * w * (3 - 2 * w);  // eased, so a patch has no visible rim
        c = {c.r + (p.color.r - c.r) * k, c.g + (p.color.g - c.g) * k, c.b + (p.color.b - c.b) * k, 1};
    }
    return c;
}

void SpriteRenderer::OnCreate() { RenderWorld::Get().spriteRenderers.Add(this); }
void SpriteRenderer::OnDestroy() { RenderWorld::Get().spriteRenderers.Remove(this); }

}  // namespace Engine
