#pragma once
// Touches of the current frame, and the way front ends, tests and scripts feed them in.
//
// Injected events are queued and applied at the start of the next frame's engine step (frame
// step 4b, before OnUpdate), at most one per finger and frame, in the order injected: a press,
// a move and a release of one finger queued together play out over three frames. A finger is
// Began in the frame of its press, Moved in a frame with a move, Stationary in a frame without,
// Ended in the frame of its release, and gone the frame after. Touches are listed in the order
// their fingers went down, so GetTouch(0) is the first finger still on the screen.
//
// Scrolls are queued the same way and all of them apply in the next frame; they are no touches
// (touchCount does not see them) and reach only the UI event system's scroll handlers.
//
// Keyboard: committed text, editing keys and the input method's composition are queued the same
// way and all of them apply in the next frame, in the order injected; the focused InputField
// takes them in that frame's step 4b, after the pointer calls. A composition is an event in that
// order (a key before it was typed while nothing was being composed) and a state: it stays as
// last injected until the next composition (an empty one ends it).
#include <string>
#include <vector>

#include "engine/ui/Keyboard.h"
#include "engine/ui/Touch.h"

namespace Engine {

struct Input {
    static int touchCount();
    // Out of range: a default Touch (logged).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // The pointer position: follows the first touch; stays where the last one left it.
    // Pixels, z = 0.
    static Vector3 mousePosition();

    // Presses of a finger already down, and moves or releases of a finger that is not down, are
    // logged and dropped when they are applied.
    static void InjectPress(int fingerId, Vector2 position);
    static void InjectMove(int fingerId, Vector2 position);
    static void InjectRelease(int fingerId, Vector2 position);
    static void InjectRelease(int fingerId);  // where the finger is
    // `delta` in pixels, y positive for a wheel turned away from the user.
    static void InjectScroll(Vector2 position, Vector2 delta);
    // The scrolls of the current frame, in the order injected.
    static const std::vector<Scroll>& scrolls();

    // Committed text (UTF-8; control characters are dropped when applied).
    static void InjectText(const std::string& utf8);
    static void InjectKey(KeyCode key);
    // The text being composed (UTF-8), with the composer's cursor in code points; "" ends it.
    static void InjectComposition(const std::string& utf8, int cursor = -1);
    // The current frame's text, keys and compositions, in the order injected.
    static const std::vector<KeyboardEvent>& keyboardEvents();
    static bool GetKeyDown(KeyCode key);
    // The committed text of the current frame, all of it.
    static std::string inputString();
    static const std::string& compositionString();
    // True while a UI element takes typed text (an InputField has the focus): the front end
    // opens its text input (and input method) then, and closes it otherwise.
    static bool textInputActive();
};

}  // namespace Engine
