/*
 * Reduces either kind of UI element to its game object and leaves finding or adding the sender to
 * the shared template.
 */
#include "field/InputExtensions.h"

namespace Velbrook::Input {

TouchEventSender* InputExtensions::OnTouchEvent(Engine::UIBehaviour* widget) {
    if (!widget) return nullptr;
    return GetOrAddComponent<TouchEventSender>(widget->gameObject());
}

TouchEventSender* InputExtensions::OnTouchEvent(Engine::RectTransform* rect) {
    if (!rect) return nullptr;
    return GetOrAddComponent<TouchEventSender>(rect->gameObject());
}

}  // namespace Velbrook::Input
