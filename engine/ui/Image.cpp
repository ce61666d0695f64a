#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

Rect Image::DrawnRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->CanvasRect();
    if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    const Vector2 c = r.center();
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
    AddQuad(vh, DrawnRect(), color);
}

}  // namespace Engine
