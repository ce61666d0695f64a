#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return gameObject() ? Canvas::Of(*gameObject()) : nullptr; }

bool Graphic::Raycast(Vector2 screenPoint) const {
    if (!raycastTarget || IsDestroying() || !isActiveAndEnabled()) return false;
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

const VertexHelper& Graphic::Mesh() {
    mesh.Clear();
    OnPopulateMesh(mesh);
    return mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->CanvasRect();
    vh.AddVert({{r.xMin(), r.yMin(), 0}, color, {0, 0}});
    vh.AddVert({{r.xMin(), r.yMax(), 0}, color, {0, 1}});
    vh.AddVert({{r.xMax(), r.yMax(), 0}, color, {1, 1}});
    vh.AddVert({{r.xMax(), r.yMin(), 0}, color, {1, 0}});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

}  // namespace Engine
