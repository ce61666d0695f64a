/*
 * Recomputes alpha from the two endpoints on each call, so nothing accumulates; no target or
 * CanvasGroup means no effect.
 */
#include "ui/TweenCanvasGroup.h"

#include "engine/core/Math.h"
#include "engine/ui/CanvasGroup.h"

namespace Velbrook {

void TweenCanvasGroup::UpdateAnime(float time) {
    Engine::CanvasGroup* group = target ? target->GetComponent<Engine::CanvasGroup>() : nullptr;
    if (!group) return;
    group->alpha = Engine::Mathf::Lerp(from, to, GetRate(time));
}

}  // namespace Velbrook
