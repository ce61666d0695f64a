#pragma once
// A drawn UI element: a rectangle (its object's RectTransform) filled by OnPopulateMesh. A
// graphic with raycastTarget is what the graphic raycaster hits, so it takes pointer events
// whether or not it draws anything.
//
// Drawn colour = the mesh's vertex colours (from `color`) × stateTint (set by a button or input
// field driving this graphic) × the alpha of the canvas groups above. `color` is the scene's and
// the tweens'; nothing else writes it.
#include <vector>

#include "engine/core/HierarchyVersion.h"
#include "engine/render/Color.h"
#include "engine/render/Rect.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/VertexHelper.h"

namespace Engine {

class Canvas;
class CanvasGroup;
class RectTransform;

class Graphic : public UIBehaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    Color stateTint = Color::white();  // the colour multiplier of a selectable's state
    // The squeeze of a pressed button on it or above it: drawn scaled by pressScale about
    // pressPivot (canvas units). Only the picture moves; hits keep the whole rectangle.
    float pressScale = 1;
    Vector2 pressPivot;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // True when the screen point lies in the rectangle (and inside every RectMask2D above) and
    // the graphic is a live target that its canvas groups let hits reach.
    virtual bool Raycast(Vector2 screenPoint) const;

    // What every vertex colour is multiplied by when drawn: stateTint, its alpha times the
    // canvas groups' alpha.
    Color DrawTint() const;
    // `color` as drawn.
    Color DrawnColor() const;
    // A canvas rectangle as the press squeeze draws it.
    Rect Squeezed(Rect r) const;

    // The geometry to draw, rebuilt through OnPopulateMesh, with the press squeeze applied.
    const VertexHelper& Mesh();

protected:
    // Builds the geometry; the base fills the rectangle with one quad of `color`.
    virtual void OnPopulateMesh(VertexHelper& vh);
    static void AddQuad(VertexHelper& vh, Rect r, Color c);

private:
    VertexHelper mesh;
    // Found by walking the object and its parents: kept while the hierarchy stays the same.
    KeptLookup<RectTransform*> keptRect;
    KeptLookup<Canvas*> keptCanvas;
    KeptLookup<std::vector<CanvasGroup*>> keptGroups;  // on the object and above it, nearest first
};

}  // namespace Engine
