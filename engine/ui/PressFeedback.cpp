#include "engine/ui/PressFeedback.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void PressFeedback::Squeeze(GameObject& root, float scale, Vector2 pivot) {
    for (Graphic* g : root.GetComponentsInChildren<Graphic>(true)) {
        g->pressScale = scale;
        g->pressPivot = pivot;
    }
}

void PressFeedback::OnPointerDown(const PointerEventDataPtr& eventData) {
    if (pressing) return;  // a second finger on a pressed element changes nothing
    pressing = eventData;
    RectTransform* rt = GetComponent<RectTransform>();
    Squeeze(*gameObject(), pressedScale, rt ? rt->CanvasRect().center() : Vector2{});
    if (Graphic* g = GetComponent<Graphic>()) g->stateTint = pressedTint;
}

void PressFeedback::OnPointerUp(const PointerEventDataPtr& eventData) {
    if (pressing && pressing->pointerId == eventData->pointerId) Release();
}

void PressFeedback::OnLateUpdate() {
    // The event system drops its record of a finger at the release, so a record only this
    // component still holds is a finger gone up.
    if (pressing && pressing.use_count() == 1) Release();
}

void PressFeedback::Release() {
    pressing = nullptr;
    Squeeze(*gameObject(), 1, {});
    if (Graphic* g = GetComponent<Graphic>()) g->stateTint = Color::white();
}

}  // namespace Engine
