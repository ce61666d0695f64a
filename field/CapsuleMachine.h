#pragma once
// The lottery machine's play (a FieldObject's "Play" state): the handle on its front makes one
// full turn, then a capsule rolls out of the chute, drops into the tray and bounces to rest there,
// where it stays until the machine's rest is over. Between plays the handle stands still and the
// capsule is away.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Velbrook {

class CapsuleMachine : public Engine::Behaviour<CapsuleMachine> {
public:
    static constexpr float kTurnSeconds = 0.9f;  // one turn of the handle
    static constexpr float kDropSeconds = 0.5f;  // from the chute's mouth to rest in the tray

    Engine::Handle<Engine::Animator> animator;  // taken from the same object at creation when unset
    Engine::Handle<Engine::GameObject> handle;  // turns about its local z axis (out of the front)
    Engine::Handle<Engine::GameObject> capsule;
    Engine::Vector3 chuteMouth;  // the capsule's way, in the machine's local space (metres)
    Engine::Vector3 trayRest;

    // Degrees the handle has turned in the current play (0 between plays).
    float HandleTurn() const;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    // Seconds since the play began, or a negative number between plays.
    float PlaySeconds() const;
};

}  // namespace Velbrook
