#pragma once
// The frame's clocks. Set by the runtime at the start of each frame; read anywhere.
#include <cstdint>

namespace Engine {

struct Time {
    static inline double deltaTime = 0;          // seconds of game time this frame (real × timeScale)
    static inline double unscaledDeltaTime = 0;  // seconds of real time this frame
    static inline double timeScale = 1;          // game time per real time; 0 freezes game time
    static inline double time = 0;               // seconds of game time since the runtime started
    static inline double realtimeSinceStartup = 0;  // seconds of real time since the runtime started
    static inline int64_t frameCount = 0;        // frames begun since the runtime started
    // Frames a second the window holds to when the display gives no vsync; 0 or less: 60.
    static inline int targetFrameRate = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = time = realtimeSinceStartup = 0;
        timeScale = 1;
        frameCount = 0;
    }
};

}  // namespace Engine
