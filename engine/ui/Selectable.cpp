/*
 * Derives a widget's state from its flags and the finger held on it, and shows it as a tint and a
 * squeeze. The pointer calls only record or drop the press; ApplyTint works the state out afresh
 * each time, so disabling a pressed widget releases its look without a pointer event.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PressFeedback.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable && gameObject() && !IsDestroying() && isActiveAndEnabled() && CanvasGroup::Interactable(*gameObject());
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsPressed() const {
    if (!pressing || !IsInteractable()) return false;
    RectTransform* rt = GetComponent<RectTransform>();
    return rt && rt->ContainsScreenPoint(pressing->position);
}

void Selectable::OnPointerDown(const PointerEventDataPtr& eventData) {
    armed = IsInteractable();
    pressing = armed ? eventData : nullptr;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventDataPtr& eventData) {
    // Another finger's release must not end this press.
    if (pressing && pressing->pointerId == eventData->pointerId) pressing = nullptr;
    ApplyTint();
}

void Selectable::ApplyTint() {
    const bool pressed = IsPressed();
    // The squeeze is sent only when the state flips, while the tint below is written on every
    // call.
    if (pressed != squeezed) ApplySqueeze(pressed);
    Graphic* g = TargetGraphic();
    if (!g) return;
    g->stateTint = !IsInteractable() ? colors.disabledColor : pressed ? colors.pressedColor : colors.normalColor;
}

void Selectable::ApplySqueeze(bool pressed) {
    squeezed = pressed;
    if (pressedScale == 1 || !gameObject()) return;
    RectTransform* rt = GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->CanvasRect().center() : Vector2{};
    // Walked at the change only: the graphics keep the squeeze until the release.
    PressFeedback::Squeeze(*gameObject(), pressed ? pressedScale : 1, pivot);
}

}  // namespace Engine
