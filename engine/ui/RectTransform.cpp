/*
 * Resolves anchors, pivot and offsets into a rectangle by recursing up to the canvas area, then
 * multiplies by the canvas scale for screen pixels. The parent and canvas found on the way are
 * kept, while the rectangles are computed anew on each call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace Engine {

const RectTransform::Frame& RectTransform::Above() const {
    return keptFrame.Get([this] {
        Frame f;
        const GameObject* self = gameObject();
        f.canvas = Canvas::Of(*self);
        f.isCanvas = self->GetComponent<Canvas>() != nullptr;
        // An element holding the canvas looks for no parent, which sends CanvasRect to the canvas
        // area.
        if (!f.isCanvas)
            for (Transform* t = self->transform().parent(); t && !f.parent; t = t->parent())
                f.parent = t->gameObject()->GetComponent<RectTransform>();
        return f;
    });
}

float RectTransform::ScaleFactor() const {
    const Canvas* c = Above().canvas;
    // A scale of zero or less counts as 1, since CanvasRect divides by it.
    return c && c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
}

Rect RectTransform::CanvasRect() const {
    const Frame& above = Above();
    Rect p;
    if (above.parent) {
        p = above.parent->CanvasRect();
    } else {
        const float s = ScaleFactor();
        const Rect px = above.canvas ? above.canvas->PixelRect()
                                     : Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        p = {px.x / s, px.y / s, px.width / s, px.height / s};
        // The canvas (or a free-standing element's parent) is what the canvas covers.
        if (above.isCanvas) return p;
    }
    // In an 800 by 600 parent at the origin, centred anchors and pivot, size 100 by 100 and
    // anchoredPosition (10, 0) put the pivot at (410, 300) and the rectangle's corner at (360,
    // 250).
    Vector2 aMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    Vector2 aMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    Vector2 size = aMax - aMin + sizeDelta;
    Vector2 pivotAt{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
                    aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    float s = ScaleFactor();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace Engine
