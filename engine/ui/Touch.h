#pragma once
// One finger on the screen, as Input reports it for the current frame.
#include "engine/core/Math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 deltaPosition;  // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// A scroll of this frame (a mouse wheel's turn): no finger, so no touch, press or click.
struct Scroll {
    Vector2 position;  // screen pixels, origin bottom-left: where the pointer was
    Vector2 delta;     // pixels, y positive for a turn away from the user
};

}  // namespace Engine
