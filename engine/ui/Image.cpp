/*
 * Builds the picture's geometry, either one quad or a grid of nine patches. DrawnRect fits the
 * sprite's proportions for the quad path, while the sliced path fills the whole rectangle and
 * ignores preserveAspect. Both start from the element's canvas rectangle and write `color` into
 * the vertices.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

Rect Image::DrawnRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->CanvasRect();
    // Empty sizes leave here, before they can become divisors below.
    if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    const Vector2 c = r.center();
    // A 200 by 100 rectangle with a square sprite has ratio 2 against 1, so the height stays 100
    // and the width becomes 100, centred.
    if (r.width / r.height > spriteAspect) {
        const float w = r.height * spriteAspect;
        return {c.x - w * 0.5f, r.y, w, r.height};
    }
    const float h = r.width / spriteAspect;
    return {r.x, c.y - h * 0.5f, r.width, h};
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    if (!rectTransform()) return;
    // Without a usable border, sprite size or scale, a sliced image falls back to the plain quad.
    if (type != Type::Sliced || !sprite || !sprite->border.any() || sprite->width <= 0 || sprite->height <= 0 ||
        pixelsPerUnit <= 0) {
        AddQuad(vh, DrawnRect(), color);
        return;
    }
    const Rect r = rectTransform()->CanvasRect();
    if (r.width <= 0 || r.height <= 0) return;
    const Sprite::Border& b = sprite->border;
    // Canvas units of each margin, shrunk alike on an axis whose rectangle cannot hold both.
    float left = static_cast<float>(b.left) / pixelsPerUnit, right = static_cast<float>(b.right) / pixelsPerUnit;
    float bottom = static_cast<float>(b.bottom) / pixelsPerUnit, top = static_cast<float>(b.top) / pixelsPerUnit;
    // Margins of 30 and 30 in a width of 40 are scaled by 40/60 to about 20 each, leaving no
    // middle.
    if (left + right > r.width) {
        const float k = r.width / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > r.height) {
        const float k = r.height / (bottom + top);
        bottom *= k, top *= k;
    }
    const float w = static_cast<float>(sprite->width), h = static_cast<float>(sprite->height);
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    // Texture cuts use the unshrunk border, so squeezed margins still show the whole border art.
    const float us[4] = {0, static_cast<float>(b.left) / w, 1 - static_cast<float>(b.right) / w, 1};
    const float vs[4] = {0, static_cast<float>(b.bottom) / h, 1 - static_cast<float>(b.top) / h, 1};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) vh.AddVert({{xs[i], ys[j], 0}, color, {us[i], vs[j]}});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;  // a margin of nothing
            // Vertices lie in rows of four, so a + 4 is the one directly above a.
            const int a = j * 4 + i;
            vh.AddTriangle(a, a + 4, a + 5);
            vh.AddTriangle(a + 5, a + 1, a);
        }
}

}  // namespace Engine
