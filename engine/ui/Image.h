#pragma once
// A picture over the element's rectangle; without a sprite, a flat `color` rectangle. With
// preserveAspect the picture keeps the sprite's width-to-height ratio: it is the largest such
// rectangle inside the element's, centred on it; hits still take the whole rectangle.
// Sliced: the sprite's border (Sprite::border) is kept at `pixelsPerUnit` sprite pixels a canvas
// unit at the corners and along the edges, and only the middle stretches, so a rounded panel keeps
// its corners at any size; a rectangle smaller than the two borders shrinks them alike.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Behaviour<Image, Graphic> {
public:
    enum class Type { Simple, Sliced };

    std::optional<Sprite> sprite;
    bool preserveAspect = false;
    Type type = Type::Simple;
    float pixelsPerUnit = 1;  // sprite pixels per canvas unit of a sliced border

    // The rectangle the picture fills, canvas units.
    Rect DrawnRect() const;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace Engine
