#pragma once
// A picture over the element's rectangle; without a sprite, a flat `color` rectangle.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Behaviour<Image, Graphic> {
public:
    std::optional<Sprite> sprite;
};

}  // namespace Engine
