#pragma once
// The screen of the current runtime, in pixels. The headless default is the game's designed
// portrait size, 900 x 1600; a front end sets its window's size.
namespace Engine {

struct Screen {
    static int width();
    static int height();
    // Sizes below 1 pixel are raised to 1.
    static void SetResolution(int width, int height);
};

}  // namespace Engine
