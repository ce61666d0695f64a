#pragma once
// The pointer calls of the UI event system. A component receives a call by deriving from the
// call's interface; the event system finds, from the object under the pointer upwards through its
// parents, the first object with an active and enabled component of that interface, and calls
// every such component of that object.
#include "engine/ui/PointerEventData.h"

namespace Engine {

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventDataPtr& eventData) = 0;
};
// Sent to the object that took the press, wherever the pointer is released.
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventDataPtr& eventData) = 0;
};
// Sent when the pointer is released over the object that took the press.
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventDataPtr& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventDataPtr& eventData) = 0;
};
// Sent to the object found for drags at the press, in every frame the pointer moves once it has
// passed the drag threshold.
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventDataPtr& eventData) = 0;
};
// Sent to the object under a scroll (a mouse wheel's turn) with no pointer pressed: the record is
// made for the scroll alone and carries scrollDelta; nothing is pressed, dragged or clicked.
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventDataPtr& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventDataPtr& eventData) = 0;
};

}  // namespace Engine
