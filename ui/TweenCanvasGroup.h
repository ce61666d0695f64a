#pragma once
// Fades the target's canvas group: its alpha goes from `from` to `to` along the curve.
#include "engine/core/Component.h"
#include "ui/TweenBase.h"

namespace Velbrook {

class TweenCanvasGroup : public Engine::Behaviour<TweenCanvasGroup, TweenBase> {
public:
    float from = 0;  // group alpha, 0 to 1
    float to = 0;

    void UpdateAnime(float time) override;
};

}  // namespace Velbrook
