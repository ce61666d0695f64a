#pragma once
// The character's procedural motions, posed every frame from its animator: standing (a slow
// breath), walking (a bob at each step, legs and arms swinging in opposition, a slight lean) and
// picking up (a bend at the hips down to the item and back, the arms reaching for it). The pose
// follows the animator's "state" parameter (0 idle, 1 walking, 2 picking up) and the time the
// playing state has run, so the pick-up's bend lasts exactly as long as the pick-up state.
//
// Limbs turn about their own pivots: the body at the hips, the head at the neck, each arm at its
// shoulder, each leg at its hip. A pose's swings are in degrees, positive forward: a hanging limb's
// lower end, or the bent body's top, moves towards the character's +z, the way it walks.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Velbrook {

class CharacterMotion : public Engine::Behaviour<CharacterMotion> {
public:
    Engine::Handle<Engine::Animator> animator;  // taken from the same object at creation when unset
    Engine::Handle<Engine::GameObject> body, head, armLeft, armRight, legLeft, legRight;

    static constexpr float kStepBob = 0.045f;    // metres the body rises between two footfalls
    static constexpr float kLegSwing = 30;       // degrees each way while walking
    static constexpr float kArmSwing = 26;       // degrees each way while walking
    static constexpr float kPickBend = 50;       // degrees forward at the deepest of the pick-up
    static constexpr float kBreath = 0.012f;     // metres the body rises while standing

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    struct Pose {
        float bodyRise = 0, bodyBend = 0, headNod = 0, headTilt = 0;
        float armLeft = 0, armRight = 0, armSpread = 0, legLeft = 0, legRight = 0;
    };
    Pose PoseNow() const;
    void Apply(const Pose& p);

    Engine::Vector3 bodyRest;  // the body pivot's place as built
    bool restTaken = false;
};

}  // namespace Velbrook
