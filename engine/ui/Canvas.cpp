/*
 * Finds the canvas an object belongs to and the pixel area it covers, which CanvasScaler turns
 * into a scale factor.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace Engine {

Canvas* Canvas::Of(const GameObject& object) { return object.GetComponentInParent<Canvas>(); }

Rect Canvas::PixelRect() const {
    if (const Camera* cam = worldCamera.Get()) return cam->pixelRect();
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace Engine
