#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/render/Screen.h"

namespace Engine {

RenderSettings& RenderSettings::Get() { return RenderWorld::Get().settings; }

int Screen::width() { return RenderWorld::Get().screenWidth; }
int Screen::height() { return RenderWorld::Get().screenHeight; }
void Screen::SetResolution(int width, int height) {
    RenderWorld& w = RenderWorld::Get();
    w.screenWidth = std::max(width, 1);
    w.screenHeight = std::max(height, 1);
}

}  // namespace Engine
