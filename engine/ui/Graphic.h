#pragma once
// A drawn UI element: a rectangle (its object's RectTransform) filled by OnPopulateMesh. A
// graphic with raycastTarget is what the graphic raycaster hits, so it takes pointer events
// whether or not it draws anything.
#include "engine/render/Color.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/VertexHelper.h"

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public UIBehaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // True when the screen point lies in the rectangle and the graphic is a live target.
    virtual bool Raycast(Vector2 screenPoint) const;

    // The geometry to draw, rebuilt through OnPopulateMesh.
    const VertexHelper& Mesh();

protected:
    // Builds the geometry; the base fills the rectangle with one quad of `color`.
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    VertexHelper mesh;
};

}  // namespace Engine
