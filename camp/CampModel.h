#pragma once
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sprite.h"

namespace Velbrook {

// One look of a camp building: used from `level` on.
struct CampModel {
    int32_t level = 1;
    Engine::Handle<Engine::GameObject> model;  // the object carrying this look; switched on and off
    Engine::Sprite texture;                    // the camp menu's icon for this look
};

}  // namespace Velbrook
