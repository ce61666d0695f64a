#pragma once
// A scroll view: drags on it (or on anything below it that does not take drags itself) move
// `content` inside `viewport`, with inertia after the finger lifts, and ends that either
// stretch and spring back (Elastic), stop dead (Clamped) or are free (Unrestricted). Put a
// RectMask2D on the viewport to clip the content to it.
//
// Bounds: content taller than the viewport may move between its top at the viewport's top and
// its bottom at the viewport's bottom; shorter content rests with its top at the viewport's
// top. Horizontally the same with left for top. A drag that moved the content is no click:
// the press's button under the finger does not fire.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class RectTransform;

class ScrollRect : public Behaviour<ScrollRect, UIBehaviour>,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // missing: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds the spring back takes, about
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the speed left after one second
    float scrollSensitivity = 1;      // canvas units per pixel of a scroll
    Vector2 velocity;                 // canvas units per second of real time

    bool dragging() const { return isDragging; }
    // How far `content` lies outside its bounds (canvas units to move it by to be inside).
    Vector2 Overshoot() const;

    void OnBeginDrag(const PointerEventDataPtr& eventData) override;
    void OnDrag(const PointerEventDataPtr& eventData) override;
    void OnEndDrag(const PointerEventDataPtr& eventData) override;
    void OnScroll(const PointerEventDataPtr& eventData) override;

protected:
    void OnLateUpdate() override;

private:
    RectTransform* View() const;
    float Scale() const;  // screen pixels per canvas unit
    Vector2 OffsetFor(Vector2 move) const;  // Overshoot() with content moved by `move`
    void SetContentPosition(Vector2 position);
    bool isDragging = false;
    Vector2 pointerStart;   // screen pixels, at the drag's beginning
    Vector2 contentStart;   // content.anchoredPosition then
    Vector2 lastPosition;   // content.anchoredPosition after the previous frame
};

}  // namespace Engine
