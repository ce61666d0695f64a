#pragma once
// The touch source of one UI element: turns the UI event system's pointer calls for the element
// into down, up, drag, click and pinch events.
//
//   pointer down  the pointer is tracked if fewer than two are (and it is not already the one
//                 tracked); downEvent is raised for every pointer, tracked or not.
//   scroll        (a mouse wheel, on the desktop) pinchEvent with the scroll's y in pixels, as
//                 if two fingers had gone down and spread by that much; no down, drag, click or
//                 up, and the tracked pointers stay as they are.
//   drag          with two tracked pointers, pinchEvent is raised with the change of their
//                 spread since they went down (current distance minus press-position distance,
//                 pixels; positive while spreading) and no drag; with one, dragEvent; with none,
//                 nothing.
//   pointer up    clickEvent, then every tracked pointer is forgotten, then upEvent. Every up
//                 clicks, after a drag too.
// The event system delivers up and drag to the element the pointer went down on, drags only past
// its drag threshold and once per moving pointer per frame.
//
// NOTE: a handler that captures its subscriber's `this` dangles once the subscriber is destroyed;
// capture an Engine::Handle to it and check it, or unsubscribe in OnDestroy.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "field/TouchEventArgs.h"

namespace Velbrook::Input {

using TouchEventHnadler = std::function<void(const TouchEventArgs&)>;

class TouchEventSender : public Engine::Behaviour<TouchEventSender>,
                         public Engine::IPointerDownHandler,
                         public Engine::IPointerUpHandler,
                         public Engine::IDragHandler,
                         public Engine::IScrollHandler {
public:
    // An event of TouchEventHnadler. It starts with one handler that does nothing; raising it
    // calls the handlers subscribed when the raise began, in subscription order.
    class Event {
    public:
        using Token = uint64_t;
        Event();
        // The token unsubscribes this handler.
        Token Subscribe(TouchEventHnadler handler);
        void Unsubscribe(Token token);
        void Raise(const TouchEventArgs& args) const;
        size_t handlerCount() const { return handlers.size(); }

    private:
        std::vector<std::pair<Token, TouchEventHnadler>> handlers;
        Token next = 1;
    };

    Event downEvent;
    Event upEvent;
    Event dragEvent;
    Event clickEvent;
    // Subscribers append their callback directly.
    std::vector<std::function<void(float)>> pinchEvent{[](float) {}};
    // The tracked pointers, at most two, in the order they went down; live records.
    std::vector<Engine::PointerEventDataPtr> touchData;

    TouchEventSender() = default;
    // A copy (from a template) starts with fresh events and tracks nothing: subscriptions belong
    // to the original's subscribers.
    TouchEventSender(const TouchEventSender& other) : Behaviour(other) {}

    void OnPointerDown(const Engine::PointerEventDataPtr& eventData) override;
    void OnPointerUp(const Engine::PointerEventDataPtr& eventData) override;
    void OnDrag(const Engine::PointerEventDataPtr& eventData) override;
    void OnScroll(const Engine::PointerEventDataPtr& eventData) override;
};

}  // namespace Velbrook::Input
