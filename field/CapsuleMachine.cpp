#include "field/CapsuleMachine.h"

#include <algorithm>
#include <cmath>

namespace Velbrook {

void CapsuleMachine::OnCreate() {
    if (!animator) animator = gameObject()->GetComponent<Engine::Animator>();
    if (capsule) capsule->SetActive(false);
}

float CapsuleMachine::PlaySeconds() const {
    if (!animator) return -1;
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    return info.IsName("Play") ? info.normalizedTime * info.length : -1;
}

float CapsuleMachine::HandleTurn() const {
    const float t = PlaySeconds();
    if (t < 0) return 0;
    // Eased in and out: the handle is cranked up to speed and slows into its click.
    const float f = std::min(t / kTurnSeconds, 1.0f);
    return 360 * f * f * (3 - 2 * f);
}

void CapsuleMachine::OnLateUpdate() {
    const float t = PlaySeconds();
    if (handle) handle->transform().SetLocalEulerAngles({0, 0, -HandleTurn()});
    if (!capsule) return;
    const bool out = t >= kTurnSeconds;
    if (capsule->activeSelf() != out) capsule->SetActive(out);
    if (!out) return;
    // Along the chute and down into the tray, then two bounces dying away over as long again, and a
    // roll as it goes.
    const float d = (t - kTurnSeconds) / kDropSeconds;
    const float f = std::min(d, 1.0f);
    Engine::Vector3 at = chuteMouth + (trayRest - chuteMouth) * f;
    at.y = chuteMouth.y + (trayRest.y - chuteMouth.y) * f * f;
    if (d > 1 && d < 2) at.y += 0.08f * (2 - d) * std::fabs(std::sin(2 * 3.14159265f * (d - 1)));
    capsule->transform().localPosition = at;
    capsule->transform().SetLocalEulerAngles({0, 0, -200 * f});
}

}  // namespace Velbrook
