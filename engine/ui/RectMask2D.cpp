#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// The mask on `o` itself: its rectangle when it clips.
std::optional<Rect> OwnMask(const GameObject& o) {
    RectMask2D* mask = o.GetComponent<RectMask2D>();
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (!mask || !rt || !mask->isActiveAndEnabled()) return std::nullopt;
    return rt->ScreenRect();
}

// The overlap; an empty one is zero-sized (and stays so in every later overlap).
Rect Overlap(const Rect& clip, const Rect& r) {
    const Vector2 lo{std::max(clip.xMin(), r.xMin()), std::max(clip.yMin(), r.yMin())};
    const Vector2 hi{std::max(lo.x, std::min(clip.xMax(), r.xMax())), std::max(lo.y, std::min(clip.yMax(), r.yMax()))};
    return Rect::MinMax(lo, hi);
}

}  // namespace

std::optional<Rect> RectMask2D::ClipRectOf(const GameObject& object) { return ClipRectOf(Above(object)); }

std::vector<const RectMask2D*> RectMask2D::Above(const GameObject& object) {
    std::vector<const RectMask2D*> masks;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (const RectMask2D* m = t->gameObject()->GetComponent<RectMask2D>()) masks.push_back(m);
    return masks;
}

std::optional<Rect> RectMask2D::ClipRectOf(const std::vector<const RectMask2D*>& masks) {
    std::optional<Rect> clip;
    for (const RectMask2D* m : masks) {
        const std::optional<Rect> r = OwnMask(*m->gameObject());
        if (!r) continue;
        clip = clip ? Overlap(*clip, *r) : *r;
    }
    return clip;
}

const std::optional<Rect>* RectMask2D::Clips::Below(const Transform& t) {
    if (auto it = known.find(&t); it != known.end()) return &it->second;
    // Overlaps are the same in any order (an empty one is empty in every order), so the masks
    // above may be combined first. Elements of the map stay where they are as it grows.
    const std::optional<Rect>* above = t.parent() ? Below(*t.parent()) : nullptr;
    std::optional<Rect> clip = OwnMask(*t.gameObject());
    if (above && *above) clip = clip ? Overlap(**above, *clip) : **above;
    return &known.emplace(&t, clip).first->second;
}

}  // namespace Engine
