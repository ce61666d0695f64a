#pragma once
// Clips the elements below it (and its own) to its rectangle: they are drawn only inside it and
// take pointer hits only inside it. Nested masks clip to the overlap of all of them. A scroll
// view's viewport carries one.
#include <optional>

#include "engine/core/Component.h"
#include "engine/render/Rect.h"

namespace Engine {

class RectMask2D : public Behaviour<RectMask2D> {
public:
    // The screen-pixel rectangle an element on `object` is clipped to: the overlap of every
    // active, enabled mask on it and above it; nothing when none clips it. An empty overlap is
    // a zero-sized rectangle, which hides everything.
    static std::optional<Rect> ClipRectOf(const GameObject& object);
};

}  // namespace Engine
