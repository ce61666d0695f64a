#include "field/CharacterMotion.h"

#include <algorithm>
#include <cmath>

namespace Velbrook {

namespace {

constexpr float kTwoPi = 6.2831853f;

void Turn(const Engine::Handle<Engine::GameObject>& limb, Engine::Vector3 euler) {
    if (limb) limb->transform().SetLocalEulerAngles(euler);
}

}  // namespace

void CharacterMotion::OnCreate() {
    if (!animator) animator = gameObject()->GetComponent<Engine::Animator>();
}

CharacterMotion::Pose CharacterMotion::PoseNow() const {
    Pose p;
    if (!animator) return p;
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    const float n = info.normalizedTime;
    switch (animator->GetInteger("state")) {
        case 1: {
            // One cycle of the walk state is a stride: two footfalls, each lifting the body.
            const float s = std::sin(kTwoPi * n);
            p.bodyRise = kStepBob * std::fabs(s);
            p.bodyBend = 6;
            p.legLeft = kLegSwing * s;
            p.legRight = -kLegSwing * s;
            p.armLeft = -kArmSwing * s;
            p.armRight = kArmSwing * s;
            p.headTilt = 3 * s;
            break;
        }
        case 2: {
            // Down and up again over the pick-up state, the deepest at its middle, then still.
            const float t = std::clamp(n, 0.0f, 1.0f);
            const float bend = std::sin(3.14159265f * t);
            p.bodyBend = kPickBend * bend;
            p.bodyRise = -0.05f * bend;
            p.headNod = -15 * bend;                // looking at the item rather than the feet
            p.armLeft = p.armRight = 75 * bend;     // past the body's bend: down and forward
            p.armSpread = -6 * bend;
            break;
        }
        default: {
            const float s = std::sin(kTwoPi * n);
            p.bodyRise = kBreath * s;
            p.headTilt = 2.5f * std::sin(kTwoPi * n * 0.5f);
            p.armSpread = 3 * s;
            break;
        }
    }
    return p;
}

void CharacterMotion::Apply(const Pose& p) {
    if (body) {
        if (!restTaken) {
            bodyRest = body->transform().localPosition;
            restTaken = true;
        }
        body->transform().localPosition = bodyRest + Engine::Vector3{0, p.bodyRise, 0};
        Turn(body, {p.bodyBend, 0, 0});
    }
    Turn(head, {p.headNod, 0, p.headTilt});
    // Arms hang from the shoulders; a spread turns them out to the sides, mirrored.
    Turn(armLeft, {-p.armLeft, 0, -p.armSpread});
    Turn(armRight, {-p.armRight, 0, p.armSpread});
    Turn(legLeft, {-p.legLeft, 0, 0});
    Turn(legRight, {-p.legRight, 0, 0});
}

void CharacterMotion::OnLateUpdate() { Apply(PoseNow()); }

}  // namespace Velbrook
