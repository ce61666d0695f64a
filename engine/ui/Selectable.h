#pragma once
// The base of the widgets a finger works (Button, InputField): whether it takes input, and the
// colour multiplier it puts on its target graphic for its state (Graphic::stateTint):
//   disabled  not interactable, or an enabled CanvasGroup above says interactable false;
//   pressed   a finger went down on it while it took input and is still down over its rectangle;
//   normal    otherwise.
// The tint is brought up to date at every pointer call and after every frame's updates
// (OnLateUpdate), so a change of `interactable` shows in the same frame's picture. While pressed,
// the selectable's own picture and every graphic under it are also drawn squeezed by
// `pressedScale` about the centre of its rectangle (Graphic::pressScale): the press a finger feels.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    // The graphic tinted for the state; missing: the Graphic on this object.
    Handle<Graphic> targetGraphic;
    ColorBlock colors;
    float pressedScale = 1;  // drawn size while pressed, times the rectangle's

    // interactable, no CanvasGroup above forbids it, and active and enabled.
    bool IsInteractable() const;
    // A finger that went down on it while it took input is down over it now.
    bool IsPressed() const;
    Graphic* TargetGraphic() const;

    void OnPointerDown(const PointerEventDataPtr& eventData) override;
    void OnPointerUp(const PointerEventDataPtr& eventData) override;

protected:
    Selectable() = default;
    Selectable(const Selectable& o)
        : UIBehaviour(o), interactable(o.interactable), targetGraphic(o.targetGraphic), colors(o.colors),
          pressedScale(o.pressedScale) {}
    void OnLateUpdate() override { ApplyTint(); }
    void ApplyTint();
    void ApplySqueeze(bool pressed);

    PointerEventDataPtr pressing;  // the finger down on it, while down
    bool armed = false;            // the last press began while it took input
    bool squeezed = false;         // its graphics are drawn squeezed now
};

}  // namespace Engine
