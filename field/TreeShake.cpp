#include "field/TreeShake.h"

#include <algorithm>
#include <cmath>

namespace Velbrook {

void TreeShake::OnCreate() {
    if (!animator) animator = gameObject()->GetComponent<Engine::Animator>();
    for (const Drop& d : drops) rests.push_back(d.anchor ? d.anchor->transform().localPosition : Engine::Vector3{});
}

float TreeShake::ShakeSeconds(float* length) const {
    if (!animator) return -1;
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    if (!info.IsName("Play") || info.normalizedTime >= 1) return -1;
    *length = info.length;
    return info.normalizedTime * info.length;
}

float TreeShake::Lean() const {
    float length = 0;
    const float t = ShakeSeconds(&length);
    if (t < 0) return 0;
    const float fade = 1 - t / length;
    return kSway * fade * fade * std::sin(6.2831853f * kSwaysPerSecond * t);
}

void TreeShake::OnLateUpdate() {
    float length = 0;
    const float t = ShakeSeconds(&length);
    if (crown) {
        // The sway crosses the view and nods a little towards it, a quarter turn behind.
        const float lean = Lean();
        const float nod = t < 0 ? 0 : 0.35f * kSway * (1 - t / length) * std::cos(6.2831853f * kSwaysPerSecond * t);
        crown->transform().SetLocalEulerAngles({nod, 0, lean});
    }
    for (size_t i = 0; i < drops.size() && i < rests.size(); ++i) {
        if (!drops[i].anchor) continue;
        // Falling as a dropped thing does, from rest at the crown to the ground at kFallSeconds.
        const float f = t < 0 ? 1 : std::min(t / kFallSeconds, 1.0f);
        drops[i].anchor->transform().localPosition = rests[i] + Engine::Vector3{0, drops[i].fromHeight * (1 - f * f), 0};
    }
}

}  // namespace Velbrook
