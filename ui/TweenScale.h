#pragma once
// Grows or shrinks the target: its local scale goes from `from` to `to` along the curve, per axis.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "ui/TweenBase.h"

namespace Velbrook {

class TweenScale : public Engine::Behaviour<TweenScale, TweenBase> {
public:
    Engine::Vector3 from;
    Engine::Vector3 to;

    void UpdateAnime(float time) override;
};

}  // namespace Velbrook
