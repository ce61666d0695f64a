/*
 * Recomputes localScale from both endpoints each call; no target, no change.
 */
#include "ui/TweenScale.h"

namespace Velbrook {

void TweenScale::UpdateAnime(float time) {
    if (!target) return;
    target->transform().localScale = Engine::Vector3::Lerp(from, to, GetRate(time));
}

}  // namespace Velbrook
