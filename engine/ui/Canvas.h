#pragma once
// The root of a screen-space UI: it covers the whole screen, or with `worldCamera` set the
// camera's picture (its pixelRect, so letterbox bars stay outside it), and draws over the 3D
// view. Widgets below it in the hierarchy draw in hierarchy order (later ones on top); canvases
// with a higher sortingOrder draw above lower ones and take pointer hits first.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Rect.h"

namespace Engine {

class Camera;

class Canvas : public Behaviour<Canvas> {
public:
    int sortingOrder = 0;
    float scaleFactor = 1;  // screen pixels per canvas unit
    Handle<Camera> worldCamera;  // missing: the canvas covers the screen

    // The Canvas on this object or the nearest one above it; null when there is none.
    static Canvas* Of(const GameObject& object);
    // Screen pixels the canvas covers.
    Rect PixelRect() const;
};

}  // namespace Engine
