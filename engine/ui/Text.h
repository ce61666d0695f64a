#pragma once
// A text label in the element's rectangle (UTF-8). The front end lays out and draws the glyphs.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Text : public Behaviour<Text, Graphic> {
public:
    enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    std::string text;
    int fontSize = 14;  // canvas units
    Anchor alignment = Anchor::UpperLeft;

    // Labels take no pointer hits unless asked to.
    Text() { raycastTarget = false; }
};

}  // namespace Engine
