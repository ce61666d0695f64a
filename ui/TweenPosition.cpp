/*
 * Writes anchoredPosition afresh from the endpoints on each call; a target without a RectTransform
 * is left as it is.
 */
#include "ui/TweenPosition.h"

#include "engine/ui/RectTransform.h"

namespace Velbrook {

void TweenPosition::UpdateAnime(float time) {
    Engine::RectTransform* rect = target ? target->GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect) return;
    Engine::Vector3 at = Engine::Vector3::Lerp(from, to, GetRate(time));
    rect->anchoredPosition = {at.x, at.y};
}

}  // namespace Velbrook
