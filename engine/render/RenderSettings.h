#pragma once
// The scene's fog and ambient light, one set per runtime.
#include "engine/render/Color.h"

namespace Engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;    // per metre, exponential modes
    float fogStartDistance = 0;  // metres from the camera, linear mode
    float fogEndDistance = 300;  // metres from the camera, linear mode
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};

    // The settings of the current runtime.
    static RenderSettings& Get();
};

}  // namespace Engine
