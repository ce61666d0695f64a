#pragma once
// Clips the elements below it (and its own) to its rectangle: they are drawn only inside it and
// take pointer hits only inside it. Nested masks clip to the overlap of all of them. A scroll
// view's viewport carries one.
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Rect.h"

namespace Engine {

class RectMask2D : public Behaviour<RectMask2D> {
public:
    // The screen-pixel rectangle an element on `object` is clipped to: the overlap of every
    // active, enabled mask on it and above it; nothing when none clips it. An empty overlap is
    // a zero-sized rectangle, which hides everything.
    static std::optional<Rect> ClipRectOf(const GameObject& object);
    // The masks on `object` and above it, nearest first, enabled or not; and the clip they
    // make now. The list holds while the hierarchy stays the same, the clip only for the moment.
    static std::vector<const RectMask2D*> Above(const GameObject& object);
    static std::optional<Rect> ClipRectOf(const std::vector<const RectMask2D*>& masks);

    // ClipRectOf for the many elements of one frame: each object's masks are looked at once,
    // however many elements lie below it. Answers hold while no mask, rectangle or parent changes.
    class Clips {
    public:
        std::optional<Rect> Of(const GameObject& object) { return *Below(object.transform()); }

    private:
        const std::optional<Rect>* Below(const Transform& t);
        std::unordered_map<const Transform*, std::optional<Rect>> known;
    };
};

}  // namespace Engine
