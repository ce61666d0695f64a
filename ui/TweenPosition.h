#pragma once
// Slides a UI element: its anchored position goes from the x and y of `from` to those of `to`
// along the curve (canvas units). The z components are scene data with no effect.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "ui/TweenBase.h"

namespace Velbrook {

class TweenPosition : public Engine::Behaviour<TweenPosition, TweenBase> {
public:
    Engine::Vector3 from;
    Engine::Vector3 to;

    void UpdateAnime(float time) override;
};

}  // namespace Velbrook
