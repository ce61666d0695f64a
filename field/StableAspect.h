#pragma once
// Keeps a camera's picture at the designed portrait shape on any screen by letterboxing: bars
// left and right on screens wider than the design, above and below on taller ones. Set up once at
// creation as the camera's fitShape, so the bars follow every later change of the screen's size.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace Velbrook {

class StableAspect : public Engine::Behaviour<StableAspect> {
public:
    Engine::Handle<Engine::Camera> cam;
    float width = 900;        // designed picture width, pixels
    float height = 1600;      // designed picture height, pixels
    float pixelPerUnit = 100;  // design pixels per metre

    // The normalised viewport for a screen of that size.
    Engine::Rect ViewportFor(float screenWidth, float screenHeight) const;

protected:
    void OnCreate() override;
};

}  // namespace Velbrook
