#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/render/Light.h"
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
void SpriteRenderer::OnCreate() { RenderWorld::Get().spriteRenderers.Add(this); }
void SpriteRenderer::OnDestroy() { RenderWorld::Get().spriteRenderers.Remove(this); }

}  // namespace Engine
