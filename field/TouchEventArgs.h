#pragma once
// The argument of the touch layer's events: the UI event system's live record of the pointer
// that caused the event (its current position, `delta`, press position and pointer id).
#include "engine/ui/EventArgs.h"
#include "engine/ui/PointerEventData.h"

namespace Velbrook::Input {

struct TouchEventArgs : public Engine::EventArgs {
    Engine::PointerEventDataPtr pointerEventData;
};

}  // namespace Velbrook::Input
