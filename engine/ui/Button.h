#pragma once
// A button: onClick is raised when a finger that went down on it while it took input is
// released over it (the event system's click) and it still takes input then. A finger
// released elsewhere, a press made while it was disabled, or a press that became a scroll
// view's drag clicks nothing. See Selectable for `interactable` and the pressed tint.
#include "engine/core/Component.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Button : public Behaviour<Button, Selectable>, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(const PointerEventDataPtr& eventData) override;
};

}  // namespace Engine
