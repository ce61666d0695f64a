/*
 * Turns the frame's touches and scrolls into handler calls on objects. Process casts through
 * RaycastAll, picks targets from the front hit with FindHandler and delivers through Send. A
 * finger's record lives in pointers from press to release and carries the chosen targets between
 * frames, so moves need no new cast. Handlers may change the scene during any call, which is why
 * targets are held as handles and liveness is tested again before use.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {

// The handler interfaces do not derive from Component, so the dynamic_cast crosses from one base
// of the object to the other. A null or dying object gives an empty list.
template <class H>
std::vector<H*> HandlersOf(GameObject* o) {
    std::vector<H*> out;
    if (!o || o->IsDestroying()) return out;
    for (const auto& c : o->Components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && !c->IsDestroying() && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

// The object itself or its nearest parent with a handler of H.
template <class H>
GameObject* FindHandler(GameObject* o) {
    // An object whose handlers are all disabled does not stop the search; it goes on to the
    // parent.
    for (; o; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr)
        if (!HandlersOf<H>(o).empty()) return o;
    return nullptr;
}

// NOTE: a handler may destroy objects or components; destruction is deferred to the end of the
// frame, so the list stays valid, but each handler is checked again before its call.
template <class H, class F>
void Send(const Handle<GameObject>& target, F&& call) {
    // A target that is gone gives null here, hence an empty list and no calls.
    GameObject* o = target.Get();
    for (H* h : HandlersOf<H>(o)) {
        // Cast back to Component to repeat the checks, since an earlier handler in this list may
        // have disabled or destroyed this one.
        auto* c = dynamic_cast<Component*>(h);
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) call(h);
    }
}

}  // namespace

void EventSystem::OnCreate() { UISystem::Get().eventSystems.Add(this); }
void EventSystem::OnDestroy() { UISystem::Get().eventSystems.Remove(this); }

EventSystem* EventSystem::current() {
    for (EventSystem* e : UISystem::Get().eventSystems.Items())
        if (!e->IsDestroying() && e->isActiveAndEnabled()) return e;
    return nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    for (BaseRaycaster* r : UISystem::Get().raycasters.Items()) {
        if (r->IsDestroying() || !r->isActiveAndEnabled()) continue;
        size_t first = results.size();
        r->Raycast(eventData, results);
        // Only the hits this raycaster has just appended get it as their module; the sort below
        // reads its priorities through that handle.
        for (size_t i = first; i < results.size(); ++i) results[i].module = r;
    }
    // Numbered across all raycasters before sorting, so the last tie-break is the order in which
    // hits were found.
    for (size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        BaseRaycaster* ma = a.module.Get();
        BaseRaycaster* mb = b.module.Get();
        // Different raycasters with equal priorities fall through, and their hits are compared one
        // by one as if they came from the same raycaster.
        if (ma != mb) {
            if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
            if (ma->renderOrderPriority() != mb->renderOrderPriority())
                return ma->renderOrderPriority() > mb->renderOrderPriority();
        }
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.index < b.index;
    });
}

PointerEventDataPtr EventSystem::PointerRecord(int pointerId) const {
    auto it = pointers.find(pointerId);
    return it == pointers.end() ? nullptr : it->second;
}

void EventSystem::Process() {
    std::vector<RaycastResult> results;
    // A handler may destroy this event system, so the handle is tested before each touch or scroll
    // and before pointers is touched after the release calls.
    Handle<EventSystem> self(this);
    for (const Touch& t : Input::touches()) {
        if (!self) return;
        if (t.phase == TouchPhase::Began) {
            auto rec = std::make_shared<PointerEventData>();
            pointers[t.fingerId] = rec;
            rec->pointerId = t.fingerId;
            rec->position = rec->pressPosition = t.position;
            rec->eligibleForClick = true;
            RaycastAll(*rec, results);
            if (!results.empty()) rec->pointerCurrentRaycast = rec->pointerPressRaycast = results.front();
            GameObject* hit = results.empty() ? nullptr : results.front().gameObject.Get();
            GameObject* down = FindHandler<IPointerDownHandler>(hit);
            // A down handler wins over a click handler further up. If its object has no click
            // handler itself, the release check below cannot match and the press ends without a
            // click.
            rec->pointerPress = down ? down : FindHandler<IPointerClickHandler>(hit);
            rec->pointerDrag = FindHandler<IDragHandler>(hit);
            // Sent to down, not pointerPress: an object chosen only for its click handler has no
            // down handler to call.
            Send<IPointerDownHandler>(Handle<GameObject>(down), [&](IPointerDownHandler* h) { h->OnPointerDown(rec); });
            continue;
        }
        PointerEventDataPtr rec = PointerRecord(t.fingerId);
        if (!rec) continue;  // went down before this event system existed
        if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
            Vector2 moved = t.position - rec->position;
            if (moved.x == 0 && moved.y == 0) continue;
            rec->delta = moved;
            rec->position = t.position;
            // Position and delta are already updated, so the record follows the finger even when
            // nothing can be dragged.
            if (!rec->pointerDrag) continue;
            if (!rec->dragging) {
                Vector2 off = rec->position - rec->pressPosition;
                float threshold = static_cast<float>(pixelDragThreshold);
                // Squared lengths avoid a root. With a threshold of 10, an offset of (6, 8) gives
                // 100, which is not below 100, so the drag starts.
                if (off.x * off.x + off.y * off.y < threshold * threshold) continue;
                // Set before the call, so OnBeginDrag sees a dragging record and is sent once per
                // press. OnDrag follows in the same frame.
                rec->dragging = true;
                Send<IBeginDragHandler>(rec->pointerDrag, [&](IBeginDragHandler* h) { h->OnBeginDrag(rec); });
            }
            Send<IDragHandler>(rec->pointerDrag, [&](IDragHandler* h) { h->OnDrag(rec); });
            continue;
        }
        // Ended or cancelled.
        Vector2 moved = t.position - rec->position;
        // A release without movement keeps the last delta, so OnEndDrag can still read the final
        // motion.
        if (moved.x != 0 || moved.y != 0) rec->delta = moved;
        rec->position = t.position;
        // Cast again because moves do not refresh the hit, and the click depends on what lies
        // under the release point.
        RaycastAll(*rec, results);
        rec->pointerCurrentRaycast = results.empty() ? RaycastResult{} : results.front();
        GameObject* hit = results.empty() ? nullptr : results.front().gameObject.Get();
        Send<IPointerUpHandler>(rec->pointerPress, [&](IPointerUpHandler* h) { h->OnPointerUp(rec); });
        // eligibleForClick is read after OnPointerUp, so any handler called up to then can cancel
        // the click by clearing it. A cancelled touch gets up and end-drag calls but no click.
        if (t.phase == TouchPhase::Ended && rec->eligibleForClick && rec->pointerPress &&
            FindHandler<IPointerClickHandler>(hit) == rec->pointerPress.Get())
            Send<IPointerClickHandler>(rec->pointerPress, [&](IPointerClickHandler* h) { h->OnPointerClick(rec); });
        if (rec->dragging) Send<IEndDragHandler>(rec->pointerDrag, [&](IEndDragHandler* h) { h->OnEndDrag(rec); });
        // Erased last, so PointerRecord still finds the finger during its release calls.
        if (self) pointers.erase(t.fingerId);
    }
    for (const Scroll& s : Input::scrolls()) {
        if (!self) return;
        // This record is never stored in pointers, so PointerRecord does not return it and it ends
        // with the loop pass unless a handler keeps the pointer.
        auto rec = std::make_shared<PointerEventData>();
        rec->pointerId = kScrollPointerId;
        rec->position = rec->pressPosition = s.position;
        rec->scrollDelta = s.delta;
        RaycastAll(*rec, results);
        if (!results.empty()) rec->pointerCurrentRaycast = results.front();
        GameObject* hit = results.empty() ? nullptr : results.front().gameObject.Get();
        Send<IScrollHandler>(Handle<GameObject>(FindHandler<IScrollHandler>(hit)),
                             [&](IScrollHandler* h) { h->OnScroll(rec); });
    }
}

}  // namespace Engine
