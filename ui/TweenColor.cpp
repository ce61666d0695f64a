#include "ui/TweenColor.h"

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Velbrook {

void TweenColor::UpdateAnime(float time) {
    if (!target) return;
    // The label wins over a picture on the same element, as on a button with a caption.
    Engine::Graphic* graphic = target->GetComponent<Engine::Text>();
    if (!graphic) graphic = target->GetComponent<Engine::Image>();
    if (!graphic) return;
    float rate = GetRate(time);
    using Engine::Mathf::Lerp;
    graphic->color = {Lerp(from.r, to.r, rate), Lerp(from.g, to.g, rate), Lerp(from.b, to.b, rate),
                      Lerp(from.a, to.a, rate)};
}

}  // namespace Velbrook
