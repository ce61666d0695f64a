#pragma once
// A picture drawn as a quad in the object's local x/y plane, centred on the object, facing the
// object's forward axis; one sprite pixel is 1/pixelsPerUnit metres. `enabled` (the component's
// flag) says whether it is drawn.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Sprite.h"
#include "engine/render/Color.h"

namespace Engine {

class SpriteRenderer : public Behaviour<SpriteRenderer> {
public:
    // No sprite: nothing is drawn, while the renderer may still be enabled.
    std::optional<Sprite> sprite;
    Color color = Color::white();  // multiplies the sprite's pixels
    float pixelsPerUnit = 100;
    bool flipX = false, flipY = false;
    int sortingOrder = 0;  // higher draws later among sprites at equal depth

protected:
    void OnCreate() override;   // registers with the RenderWorld
    void OnDestroy() override;
};

}  // namespace Engine
