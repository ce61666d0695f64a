#pragma once
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sprite.h"

namespace Velbrook {

// One decoration of the catalogue, in the camp menu's order. Saved records, presents and the
// stock refer to it by uniqueID.
struct DecoData {
    int32_t uniqueID = 0;  // positive, distinct per definition
    int32_t point = 0;     // price in points
    // The template a standing copy is made from. Its root carries the pick collider (tag "Item")
    // and stands at the world origin, so that a copy's placement equals its world position.
    Engine::Handle<Engine::GameObject> model;
    Engine::Sprite decoIcon;  // 128 px, for the menus and messages
    std::string decoName;     // UTF-8
    std::string decoInfo;     // UTF-8
};

}  // namespace Velbrook
