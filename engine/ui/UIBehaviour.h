#pragma once
// The base of every UI widget component (graphics, raycasters, the event system).
#include "engine/core/Component.h"

namespace Engine {

class UIBehaviour : public Component {};

}  // namespace Engine
