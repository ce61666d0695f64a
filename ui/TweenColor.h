#pragma once
// Tints the target's text label, or its image when it has no label: every channel, alpha
// included, goes from `from` to `to` along the curve.
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "ui/TweenBase.h"

namespace Velbrook {

class TweenColor : public Engine::Behaviour<TweenColor, TweenBase> {
public:
    Engine::Color from = Engine::Color::clear();
    Engine::Color to = Engine::Color::clear();

    void UpdateAnime(float time) override;
};

}  // namespace Velbrook
