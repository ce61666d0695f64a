#pragma once
// The world picker: each frame it looks at the first touch, casts a ray from the main camera
// through it and hands down / drag / up to the touchable world object under the finger (an
// object tagged "Item" with an ITouchedObject). A touch that starts on the field also shows the
// catch effect at the ground point and takes every visible field item within 2 m of it.
// Touches over HUD widgets never reach the world.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "field/ITouchedObject.h"

namespace Velbrook {

class InputObjectSender : public Engine::Behaviour<InputObjectSender> {
public:
    // The touchable object under the screen point, or null. With `down`, the touch's start:
    // effect and item taking at the hit point, whatever was hit.
    ITouchedObject* HitObject(Engine::Vector2 point, bool down);
    // A UI element other than the gesture panel ("Screen") lies under the point.
    static bool IsUIHit(Engine::Vector3 screenPos);

protected:
    void OnUpdate() override;
};

}  // namespace Velbrook
