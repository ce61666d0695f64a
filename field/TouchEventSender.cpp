/*
 * Turns the pointers held on one element into drag or pinch events. A press may add a record, a
 * drag chooses its event by how many are held, and a release clears them all. The records are
 * shared with the event system, so a drag reads both fingers' current positions from them.
 */
#include "field/TouchEventSender.h"

#include <algorithm>

namespace Velbrook::Input {

namespace {
TouchEventArgs Args(const Engine::PointerEventDataPtr& r) {
    TouchEventArgs a;
    a.pointerEventData = r;
    return a;
}
}  // namespace

// Token 0 is kept for this handler; Subscribe counts from 1.
TouchEventSender::Event::Event() { handlers.emplace_back(0, [](const TouchEventArgs&) {}); }

TouchEventSender::Event::Token TouchEventSender::Event::Subscribe(TouchEventHnadler handler) {
    Token t = next++;
    // An empty function is not stored, since calling it would throw; its token then matches
    // nothing.
    if (handler) handlers.emplace_back(t, std::move(handler));
    return t;
}

void TouchEventSender::Event::Unsubscribe(Token token) {
    if (token == 0) return;  // the built-in handler stays
    std::erase_if(handlers, [token](const auto& h) { return h.first == token; });
}

void TouchEventSender::Event::Raise(const TouchEventArgs& args) const {
    // A snapshot: handlers may subscribe or unsubscribe while the event is raised.
    auto snapshot = handlers;
    for (const auto& h : snapshot) h.second(args);
}

void TouchEventSender::OnPointerDown(const Engine::PointerEventDataPtr& eventData) {
    if (!eventData) return;
    if (touchData.empty() || (touchData.size() == 1 && touchData[0]->pointerId != eventData->pointerId))
        touchData.push_back(eventData);
    downEvent.Raise(Args(eventData));
}

void TouchEventSender::OnDrag(const Engine::PointerEventDataPtr& eventData) {
    if (!eventData) return;
    if (touchData.size() == 2) {
        const auto& a = *touchData[0];
        const auto& b = *touchData[1];
        // The spread is measured from the presses, not the last call: fingers set down 100 pixels
        // apart and now 150 apart give 50.
        float pressSpread = Engine::Vector2::Distance(a.pressPosition, b.pressPosition);
        float nowSpread = Engine::Vector2::Distance(a.position, b.position);
        // The loop runs over a copy, so a callback may append to pinchEvent without invalidating
        // it.
        auto callbacks = pinchEvent;
        for (const auto& cb : callbacks)
            if (cb) cb(nowSpread - pressSpread);
    } else if (touchData.size() == 1) {
        dragEvent.Raise(Args(eventData));
    }
}

void TouchEventSender::OnScroll(const Engine::PointerEventDataPtr& eventData) {
    if (!eventData || eventData->scrollDelta.y == 0) return;
    auto callbacks = pinchEvent;
    for (const auto& cb : callbacks)
        if (cb) cb(eventData->scrollDelta.y);
}

void TouchEventSender::OnPointerUp(const Engine::PointerEventDataPtr& eventData) {
    if (!eventData) return;
    clickEvent.Raise(Args(eventData));
    // Click handlers still see the tracked pointers, up handlers see none. Lifting one of two
    // fingers forgets both, so the other raises no drag until a new press.
    touchData.clear();
    upEvent.Raise(Args(eventData));
}

}  // namespace Velbrook::Input
