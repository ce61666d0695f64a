#pragma once
// A picture over the element's rectangle; without a sprite, a flat `color` rectangle. With
// preserveAspect the picture keeps the sprite's width-to-height ratio: it is the largest such
// rectangle inside the element's, centred on it; hits still take the whole rectangle.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Behaviour<Image, Graphic> {
public:
    std::optional<Sprite> sprite;
    bool preserveAspect = false;

    // The rectangle the picture fills, canvas units.
    Rect DrawnRect() const;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace Engine
