#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

std::optional<Rect> RectMask2D::ClipRectOf(const GameObject& object) {
    std::optional<Rect> clip;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        RectMask2D* mask = o->GetComponent<RectMask2D>();
        RectTransform* rt = o->GetComponent<RectTransform>();
        if (!mask || !rt || !mask->isActiveAndEnabled()) continue;
        const Rect r = rt->ScreenRect();
        if (!clip) {
            clip = r;
            continue;
        }
        const Vector2 lo{std::max(clip->xMin(), r.xMin()), std::max(clip->yMin(), r.yMin())};
        const Vector2 hi{std::max(lo.x, std::min(clip->xMax(), r.xMax())), std::max(lo.y, std::min(clip->yMax(), r.yMax()))};
        clip = Rect::MinMax(lo, hi);
    }
    return clip;
}

}  // namespace Engine
