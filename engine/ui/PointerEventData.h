#pragma once
// The UI event system's record of one pointer (a finger). The event system keeps one live
// record per finger from its press to its release and updates it in place every frame; handlers
// receive it as a shared pointer and may keep it to read the finger's later positions.
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RaycastResult.h"

namespace Engine {

struct PointerEventData {
    int pointerId = 0;      // the finger
    Vector2 position;       // pixels, origin bottom-left
    // Pixels moved in the latest frame in which the pointer moved. Drag calls come in every frame
    // the pointer moves, so in a drag call this is the movement since the previous drag call
    // (for the first drag call, the movement of that frame alone).
    Vector2 delta;
    Vector2 pressPosition;  // where the pointer went down
    // Scroll calls only: pixels to scroll, y positive for a wheel turned away from the user.
    Vector2 scrollDelta;
    bool dragging = false;  // moved past the drag threshold since the press
    bool eligibleForClick = false;
    Handle<GameObject> pointerPress;  // the object that took the press (down or click handler)
    Handle<GameObject> pointerDrag;   // the object that takes the drags
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
};

using PointerEventDataPtr = std::shared_ptr<PointerEventData>;

}  // namespace Engine
