#pragma once
// What the world picker tells a touchable world object (camp buildings, placed decorations,
// field objects). Positions are screen pixels.
#include "engine/core/Math.h"

namespace Velbrook {

class ITouchedObject {
public:
    virtual ~ITouchedObject() = default;
    virtual void TouchDown(Engine::Vector2 pos) = 0;
    virtual void TouchUp(Engine::Vector2 pos) = 0;
    virtual void TouchDrag(Engine::Vector2 pos) = 0;
};

}  // namespace Velbrook
