/*
 * Turns the input queued since the last frame into this frame's touches, scrolls, key events and
 * composition, then passes control to the event system and the focused input field. The queues are
 * emptied first, so both work on a settled picture of the frame.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"

namespace Engine {

void UISystem::BeforeUpdate() {
    ApplyTouches();
    ApplyKeyboard();
    // Before any hit test: a resized window must not be hit with last frame's scale.
    for (CanvasScaler* s : scalers.Items())
        if (!s->IsDestroying() && s->isActiveAndEnabled()) s->Apply();
    if (EventSystem* es = EventSystem::current()) es->Process();
    // Looked up after the event system has run, so the field focused at that point gets the keys.
    if (InputField* field = focusedField.Get()) field->ProcessKeyboard();
}

void UISystem::ApplyKeyboard() {
    keyboard = std::move(queuedKeyboard);
    queuedKeyboard.clear();
    for (KeyboardEvent& e : keyboard) {
        // The filter goes byte by byte, which spares UTF-8 characters because their multi-byte
        // sequences use only values from 0x80 up; the unsigned cast keeps those from comparing as
        // negative.
        if (e.kind != KeyboardEvent::Kind::Text) continue;
        // Typed text never carries line breaks or other controls: Enter and Backspace are keys.
        std::erase_if(e.text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    }
    std::erase_if(keyboard, [](const KeyboardEvent& e) { return e.kind == KeyboardEvent::Kind::Text && e.text.empty(); });
    // Read before the loop below replaces the composition, so it tells whether one was open as the
    // frame began.
    composingBefore = !composition.text.empty();
    for (const KeyboardEvent& e : keyboard)
        if (e.kind == KeyboardEvent::Kind::Composition) composition = {e.text, e.cursor};
}

void UISystem::ApplyTouches() {
    // An ended touch stays listed for one frame, so its end can be seen, and goes here.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    std::set<int> changed;  // fingers that already took an event this frame
    std::deque<InjectedTouch> later;
    while (!queued.empty()) {
        InjectedTouch e = queued.front();
        queued.pop_front();
        // A finger takes one event per frame: a press and release queued together show as Began
        // now and Ended in the next frame.
        if (changed.count(e.fingerId)) {
            later.push_back(e);
            continue;
        }
        auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        switch (e.kind) {
            case InjectedTouch::Kind::Press:
                if (it != touches.end()) {
                    Log::Warning("Input: finger " + std::to_string(e.fingerId) + " pressed while down; dropped");
                    continue;
                }
                touches.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
                break;
            case InjectedTouch::Kind::Move:
            case InjectedTouch::Kind::Release:
                if (it == touches.end()) {
                    Log::Warning("Input: finger " + std::to_string(e.fingerId) + " is not down; event dropped");
                    continue;
                }
                // With `here` set, the finger keeps its last position and the zero delta given
                // above.
                if (!e.here) {
                    it->deltaPosition = e.position - it->position;
                    it->position = e.position;
                }
                it->phase = e.kind == InjectedTouch::Kind::Move ? TouchPhase::Moved : TouchPhase::Ended;
                break;
        }
        changed.insert(e.fingerId);
    }
    // Held-back events keep their order for the next frame.
    queued = std::move(later);
    scrolls = std::move(queuedScrolls);
    queuedScrolls.clear();
    if (!touches.empty()) mousePosition = {touches.front().position.x, touches.front().position.y, 0};
}

}  // namespace Engine
