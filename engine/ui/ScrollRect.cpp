/*
 * Scrolls a content rectangle inside a viewport by writing its anchoredPosition. Drag and scroll
 * handlers move it at once, while OnLateUpdate measures the finger's speed during a drag and
 * afterwards spends it on inertia, spring back or clamping. Proposed positions are checked with
 * OffsetFor, which gives the correction back into bounds, and written through SetContentPosition,
 * which leaves a disabled axis alone. The velocity and lastPosition fields carry the motion from
 * one frame to the next.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// Critically damped spring towards target, reaching it in about smoothTime seconds; never
// overshoots.
float SpringTo(float current, float target, float& speed, float smoothTime, float dt) {
    // Keeps omega finite when the smooth time is zero.
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step landed on or beyond the target: going from 4 to 10, an out of 10.5 is set
    // to 10 and the speed cleared.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = 0;
    }
    return out;
}

// How far an overshoot of `over` shows while dragged: it grows ever slower and never reaches
// the viewport's size.
float Stretched(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // With a viewport of 100, an overshoot of 100 shows as (1 - 1/1.55) * 100, about 35.
    const float shown = (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize;
    return over < 0 ? -shown : shown;
}

// Shorter content rests at the high end (the top) with `highFirst`, else at the low end (left).
float AxisOffset(float viewMin, float viewMax, float contentMin, float contentMax, bool highFirst) {
    if (contentMax - contentMin <= viewMax - viewMin)
        return highFirst ? viewMax - contentMax : viewMin - contentMin;
    // The result is what to add to the content. In a view of 0..100, content at -150..80 gives 20
    // and content at 30..230 gives -30.
    if (contentMax < viewMax) return viewMax - contentMax;
    if (contentMin > viewMin) return viewMin - contentMin;
    return 0;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

float ScrollRect::Scale() const {
    Canvas* c = Canvas::Of(*gameObject());
    return c && c->scaleFactor > 0 ? c->scaleFactor : 1;
}

// Nothing is moved here: the shift is added to the measured edges only, so callers can test a
// position before writing it. A disabled axis reports 0.
Vector2 ScrollRect::OffsetFor(Vector2 move) const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return {};
    const Rect view = v->CanvasRect();
    const Rect r = c->CanvasRect();
    Vector2 off;
    if (horizontal) off.x = AxisOffset(view.xMin(), view.xMax(), r.xMin() + move.x, r.xMax() + move.x, false);
    if (vertical) off.y = AxisOffset(view.yMin(), view.yMax(), r.yMin() + move.y, r.yMax() + move.y, true);
    return off;
}

Vector2 ScrollRect::Overshoot() const { return OffsetFor({}); }

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    c->anchoredPosition = position;
}

void ScrollRect::OnBeginDrag(const PointerEventDataPtr& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    // The finger is scrolling, not tapping what it went down on.
    e->eligibleForClick = false;
    isDragging = true;
    velocity = {};
    // OnDrag works from these two starting points instead of adding up deltas, so a clamped frame
    // loses none of the finger's travel.
    pointerStart = e->position;
    contentStart = c->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventDataPtr& e) {
    RectTransform* c = content.Get();
    if (!isDragging || !c) return;
    Vector2 position = contentStart + (e->position - pointerStart) / Scale();
    // The content's rectangle still stands at its present position, so the shift passed is the
    // difference from there, not from the drag's start.
    const Vector2 off = OffsetFor(position - c->anchoredPosition);
    if (movementType != MovementType::Unrestricted) {
        // This puts the content fully in bounds; Elastic then gives part of the overshoot back.
        // With off.y at -100 and a view 100 high, the position drops by 100 and rises again by
        // about 35.
        position += off;
        if (movementType == MovementType::Elastic) {
            const Rect view = View()->CanvasRect();
            position.x -= Stretched(off.x, view.width);
            position.y -= Stretched(off.y, view.height);
        }
    }
    SetContentPosition(position);
}

// The velocity is kept, and the next OnLateUpdate carries on from it as the fling or the spring's
// starting speed.
void ScrollRect::OnEndDrag(const PointerEventDataPtr&) { isDragging = false; }

void ScrollRect::OnScroll(const PointerEventDataPtr& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    // A turn away from the user shows what lies above: the content moves down.
    Vector2 move{0, -e->scrollDelta.y * scrollSensitivity / Scale()};
    if (horizontal && !vertical) move = {e->scrollDelta.y * scrollSensitivity / Scale(), 0};
    Vector2 position = c->anchoredPosition + move;
    // A scroll stops at the bounds even in Elastic mode; only drags stretch.
    if (movementType != MovementType::Unrestricted) position += OffsetFor(position - c->anchoredPosition);
    SetContentPosition(position);
    velocity = {};
}

void ScrollRect::OnLateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    // Comes before the bounds are measured below, so that they follow the content's current
    // layout.
    if (GameObject* holder = c->gameObject()) LayoutGroup::Rebuild(*holder);
    const float dt = static_cast<float>(Time::unscaledDeltaTime);
    // The drag branch divides by dt, so a frame without time is left out.
    if (dt <= 0) return;
    Vector2 position = c->anchoredPosition;
    if (isDragging) {
        // The speed the finger gives, smoothed over a few frames so the last jitter does not
        // decide the fling.
        if (inertia) {
            const Vector2 now = (position - lastPosition) / dt;
            // At dt 0.02 the velocity moves a fifth of the way to the new reading; from 0.1
            // seconds up it takes the reading whole.
            const float k = std::min(1.0f, dt * 10);
            velocity = velocity + (now - velocity) * k;
        }
        lastPosition = c->anchoredPosition;
        return;
    }
    const Vector2 off = Overshoot();
    float* axes[2] = {&position.x, &position.y};
    float* speeds[2] = {&velocity.x, &velocity.y};
    const float offs[2] = {off.x, off.y};
    const bool on[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!on[a]) {
            *speeds[a] = 0;
            continue;
        }
        // The spring starts from the current velocity, so a fling that crosses the edge runs on a
        // little before it turns back.
        if (offs[a] != 0 && movementType == MovementType::Elastic) {
            *axes[a] = SpringTo(*axes[a], *axes[a] + offs[a], *speeds[a], elasticity, dt);
        } else if (inertia) {
            *speeds[a] *= std::pow(decelerationRate, dt);
            // The decay alone would only creep towards zero, so a speed under one unit per second
            // counts as rest.
            if (std::fabs(*speeds[a]) < 1) *speeds[a] = 0;
            *axes[a] += *speeds[a] * dt;
        } else {
            *speeds[a] = 0;
        }
    }
    // Checked after the inertia step, so the content never shows past the edge; only the axis that
    // hit it loses its speed.
    if (movementType == MovementType::Clamped) {
        const Vector2 past = OffsetFor(position - c->anchoredPosition);
        if (past.x != 0) velocity.x = 0;
        if (past.y != 0) velocity.y = 0;
        position += past;
    }
    SetContentPosition(position);
    lastPosition = c->anchoredPosition;
}

}  // namespace Engine
