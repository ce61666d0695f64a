#pragma once
// A group of UI elements faded, disabled or made click-through together: its values apply to
// the element on this object and to every element below it in the hierarchy. Nested groups
// multiply their alphas; any group with interactable or blocksRaycasts false turns that off for
// everything below it. The rules are answered here, once, for the graphic raycaster, the
// selectables and the drawing alike.
#include "engine/core/Component.h"

namespace Engine {

class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1;              // 0 (invisible) to 1, multiplies every descendant's drawing
    bool interactable = true;     // false: buttons and input fields below take no input
    bool blocksRaycasts = true;   // false: pointer hits pass through the elements below

    // The product of the alphas of the enabled groups on the object and above it (clamped to
    // 0-1 each); 1 with none.
    static float EffectiveAlpha(const GameObject& object);
    // False when an enabled group on the object or above it says false.
    static bool Interactable(const GameObject& object);
    static bool BlocksRaycasts(const GameObject& object);
};

}  // namespace Engine
