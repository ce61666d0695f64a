/*
 * Keeps the scaleFactor of the Canvas on the same object in step with the pixels it covers.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace Engine {

float CanvasScaler::ScaleFor(float pixelWidth, float pixelHeight) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // The smaller ratio keeps both sides inside: 1920 x 1080 pixels over 900 x 1600 units gives
    // min(2.13, 0.675) = 0.675.
    const float s = std::min(pixelWidth / referenceResolution.x, pixelHeight / referenceResolution.y);
    return s > 0 ? s : 1;
}

void CanvasScaler::Apply() {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas) return;
    const Rect px = canvas->PixelRect();
    canvas->scaleFactor = ScaleFor(px.width, px.height);
}

void CanvasScaler::OnCreate() {
    UISystem::Get().scalers.Add(this);
    Apply();
}

void CanvasScaler::OnDestroy() { UISystem::Get().scalers.Remove(this); }

}  // namespace Engine
