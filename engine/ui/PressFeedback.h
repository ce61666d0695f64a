#pragma once
// The feel of a press on a touch target that is not a Button (the HUD's images that a
// TouchEventSender turns into taps): while a finger that went down on the element is down, the
// element and every graphic under it are drawn squeezed by `pressedScale` about the centre of its
// rectangle, and its own graphic tinted by `pressedTint`. Only the picture changes: hits, layout
// and the touch events are the element's as before. Add it only to an object that already takes
// pointer presses, or it would take them from the parent that did.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class GameObject;

class PressFeedback : public Behaviour<PressFeedback, UIBehaviour>, public IPointerDownHandler, public IPointerUpHandler {
public:
    float pressedScale = 0.92f;
    Color pressedTint{0.9f, 0.9f, 0.9f, 1};

    PressFeedback() = default;
    // A copy presses nothing yet.
    PressFeedback(const PressFeedback& o) : Behaviour(o), pressedScale(o.pressedScale), pressedTint(o.pressedTint) {}

    void OnPointerDown(const PointerEventDataPtr& eventData) override;
    void OnPointerUp(const PointerEventDataPtr& eventData) override;

    bool IsPressed() const { return pressing != nullptr; }

    // Draws every graphic under `root` (itself included) squeezed by `scale` about `pivot`
    // (canvas units); a scale of 1 draws them as they are.
    static void Squeeze(GameObject& root, float scale, Vector2 pivot);

protected:
    // A tap whose up handler hid the element sends it no up call of its own: the release is
    // caught here once the element shows again.
    void OnLateUpdate() override;

private:
    void Release();
    PointerEventDataPtr pressing;
};

}  // namespace Engine
