#include "field/StableAspect.h"

#include "engine/render/Screen.h"

namespace Velbrook {

Engine::Rect StableAspect::ViewportFor(float screenWidth, float screenHeight) const {
    return Engine::Camera::Letterbox({width, height}, screenWidth, screenHeight);
}

void StableAspect::OnCreate() {
    cam = GetComponent<Engine::Camera>();
    if (!cam) return;
    cam->orthographicSize = height * 0.5f / pixelPerUnit;
    cam->rect = ViewportFor(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()));
    // The camera refits the shape to the screen at every use: a resize needs no new scene.
    cam->fitShape = {width, height};
}

}  // namespace Velbrook
