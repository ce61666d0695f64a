#pragma once
// Put on a Canvas object: scales the designed canvas (referenceResolution, canvas units) to the
// pixels the canvas covers, as large as fits whole. With the canvas on the letterboxed camera
// (Canvas::worldCamera, its viewport set by the game's letterbox) the design fills the picture
// exactly; on the bare screen it fits the design's shape inside the screen, the same scale.
// The scale is set when created and again at the start of every frame's UI step, before any
// hit test, so a resized window is hit and drawn at its new scale.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class CanvasScaler : public Behaviour<CanvasScaler, UIBehaviour> {
public:
    Vector2 referenceResolution{900, 1600};  // canvas units

    // min(pixel width / reference width, pixel height / reference height) of the canvas's
    // PixelRect; 1 for an empty reference.
    float ScaleFor(float pixelWidth, float pixelHeight) const;
    void Apply();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace Engine
