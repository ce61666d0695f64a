/*
 * Looks up a graphic's surroundings, decides whether a screen point hits it, and builds the
 * geometry and colour to draw. The three lookups go through kept fields, which hit tests and
 * drawing share. Mesh starts from an empty helper on each call, lets OnPopulateMesh fill it and
 * then applies the press squeeze. State tint and group alpha stay out of the vertices: DrawTint
 * returns them as a separate multiplier.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::rectTransform() const {
    return keptRect.Get([this] { return GetComponent<RectTransform>(); });
}
Canvas* Graphic::canvas() const {
    return keptCanvas.Get([this] { return gameObject() ? Canvas::Of(*gameObject()) : nullptr; });
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    if (!raycastTarget || IsDestroying() || !isActiveAndEnabled()) return false;
    RectTransform* rt = rectTransform();
    if (!rt || !rt->ContainsScreenPoint(screenPoint)) return false;
    if (!CanvasGroup::BlocksRaycasts(*gameObject())) return false;
    const auto clip = RectMask2D::ClipRectOf(*gameObject());
    // With no mask above, clip is empty and the point passes.
    return !clip || clip->Contains(screenPoint);
}

Color Graphic::DrawTint() const {
    // CanvasGroup::EffectiveAlpha, over the groups found once.
    const std::vector<CanvasGroup*>& groups = keptGroups.Get([this] {
        std::vector<CanvasGroup*> found;
        if (gameObject())
            for (const Transform* t = &gameObject()->transform(); t; t = t->parent())
                for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) found.push_back(g);
        return found;
    });
    Color t = stateTint;
    // The kept list includes disabled groups, so enabled and alpha are read afresh here and a fade
    // needs no new walk. Two groups at 0.5 under an opaque stateTint give 0.25.
    for (const CanvasGroup* g : groups)
        if (g->enabled) t.a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return t;
}

Color Graphic::DrawnColor() const {
    const Color t = DrawTint();
    return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

Rect Graphic::Squeezed(Rect r) const {
    if (pressScale == 1) return r;
    // With pivot 100 and scale 0.9, a span from 50 to 150 becomes 55 to 145.
    return {pressPivot.x + (r.x - pressPivot.x) * pressScale, pressPivot.y + (r.y - pressPivot.y) * pressScale,
            r.width * pressScale, r.height * pressScale};
}

const VertexHelper& Graphic::Mesh() {
    mesh.Clear();
    OnPopulateMesh(mesh);
    // Squeezing after the virtual call means overrides build at full size and need not know about
    // presses.
    if (pressScale != 1) mesh.Squeeze(pressPivot, pressScale);
    return mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    AddQuad(vh, rt->CanvasRect(), color);
}

void Graphic::AddQuad(VertexHelper& vh, Rect r, Color c) {
    // Indices count from the vertices already present, so several quads can share one helper.
    const int first = vh.currentVertCount();
    vh.AddVert({{r.xMin(), r.yMin(), 0}, c, {0, 0}});
    vh.AddVert({{r.xMin(), r.yMax(), 0}, c, {0, 1}});
    vh.AddVert({{r.xMax(), r.yMax(), 0}, c, {1, 1}});
    vh.AddVert({{r.xMax(), r.yMin(), 0}, c, {1, 0}});
    vh.AddTriangle(first, first + 1, first + 2);
    vh.AddTriangle(first + 2, first + 3, first);
}

}  // namespace Engine
