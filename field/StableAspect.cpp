#include "field/StableAspect.h"

#include "engine/render/Screen.h"

namespace Velbrook {

Engine::Rect StableAspect::ViewportFor(float screenWidth, float screenHeight) const {
    const float s = screenHeight / screenWidth;
    const float d = height / width;
    if (s < d) {
        const float w = width / (height / screenHeight * screenWidth);
        return {(1 - w) / 2, 0, w, 1};
    }
    const float h = height / (width / screenWidth * screenHeight);
    return {0, (1 - h) / 2, 1, h};
}

void StableAspect::OnCreate() {
    cam = GetComponent<Engine::Camera>();
    if (!cam) return;
    cam->orthographicSize = height * 0.5f / pixelPerUnit;
    cam->rect = ViewportFor(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()));
}

}  // namespace Velbrook
