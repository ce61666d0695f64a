#pragma once
// The UI event system: every frame (step 4b, after Input has taken the frame's touches) it turns
// each touch into pointer calls on the UI elements and world objects under it.
//
// For each touch, in Input's order:
//   press    the pointer's record is made fresh (pressPosition = position); the cast's first
//            result is the object under the pointer. OnPointerDown goes to the first object from
//            there up the parents that has a down handler; that object (or, with none, the first
//            with a click handler) becomes the record's pointerPress. The first object with a
//            drag handler becomes pointerDrag.
//   move     delta and position update. Once the pointer is at least pixelDragThreshold pixels
//            from its press position, OnBeginDrag and then, in this and every later frame in
//            which it moves, OnDrag go to pointerDrag, wherever the pointer now is.
//   release  OnPointerUp goes to pointerPress, wherever the pointer is; OnPointerClick too when
//            the click handler under the release point is pointerPress; then OnEndDrag to
//            pointerDrag if it was dragging. The record is then dropped by the event system.
//   scroll   after the touches, each of the frame's scrolls: a fresh record (pointerId
//            kScrollPointerId, scrollDelta set) and OnScroll to the first object with a scroll
//            handler from the one under it up the parents. It presses, drags and clicks nothing.
// Calls go to the objects chosen at the press even if the pointer has moved off them; objects
// destroyed in between get nothing.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class EventSystem : public Behaviour<EventSystem, UIBehaviour> {
public:
    int pixelDragThreshold = 10;  // pixels
    static constexpr int kScrollPointerId = -1;  // no finger's: fingers are 0 and up

    // The first created, active and enabled event system; null when there is none.
    static EventSystem* current();

    // Everything under eventData.position from every active raycaster, in this order: higher
    // sortOrderPriority first (canvases by sorting order, before the 3D world), then higher
    // renderOrderPriority, then higher depth (drawn on top first), then nearer distance, then
    // the order found.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    // The live record of a finger that is down; null otherwise.
    PointerEventDataPtr PointerRecord(int pointerId) const;

    // Called by the UI system once per frame.
    void Process();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::map<int, PointerEventDataPtr> pointers;
};

}  // namespace Engine
