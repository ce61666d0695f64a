/*
 * Turns a click into onClick, clearing armed first so listeners find it spent.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(const PointerEventDataPtr&) {
    const bool fire = armed && IsInteractable();
    armed = false;
    if (fire) onClick.Invoke();
}

}  // namespace Engine
