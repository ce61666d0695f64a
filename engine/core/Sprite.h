#pragma once
// A picture the game refers to by name. Pixels come from an image file under content/ or, for
// generated art, from a flat colour; the front end draws it, the headless build only names it.
#include <cstdint>
#include <string>

namespace Engine {

struct Sprite {
    std::string name;
    int width = 64, height = 64;  // pixels
    uint32_t rgba = 0xffffffff;   // flat colour when there is no image file
    std::string imagePath;        // absolute, or empty
    // Nine-slice margins, pixels from each edge: an Image of type Sliced keeps these corners and
    // edges at their size and stretches only the middle. All zero: the picture has none.
    struct Border {
        int left = 0, bottom = 0, right = 0, top = 0;
        bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    } border;
};

}  // namespace Engine
