#pragma once
// A group of UI elements faded, disabled or made click-through together: its values apply to
// the element on this object and to every element below it in the hierarchy. Nested groups
// multiply their alphas; any group with interactable or blocksRaycasts false turns that off for
// everything below it.
#include "engine/core/Component.h"

namespace Engine {

class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1;              // 0 (invisible) to 1, multiplies every descendant's drawing
    bool interactable = true;     // false: buttons and input fields below take no input
    bool blocksRaycasts = true;   // false: pointer hits pass through the elements below
};

}  // namespace Engine
