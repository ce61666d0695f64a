#pragma once
// The player character: walks by itself over the navigation mesh to the nearest visible field
// item, plays the pick-up and puts the item into the bag, until the bag is full.
//
// Animator parameter "state": 0 idle (bag full), 1 walking, 2 picking up.
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshAgent.h"
#include "field/ItemSprite.h"

namespace Velbrook {

class PlayerControl : public Engine::Behaviour<PlayerControl> {
public:
    static constexpr float kWalkSpeed = 2.0f;    // metres per second
    static constexpr float kPickReach = 0.5f;    // metres from the item at which the pick-up starts
    static constexpr float kNoItemFarther = 10000;

    Engine::Handle<Engine::NavMeshAgent> agent;
    Engine::Handle<ItemSprite> targetItem;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::ParticleSystem> effect;  // footstep dust; set in the scene

    // Animation events drive it: non-zero starts the dust, zero stops it.
    void PlayFootEffect(int num);
    // The nearest available item (ties to the earlier in the item list), or null.
    ItemSprite* GetNearItem() const;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void SetState(int value);
};

}  // namespace Velbrook
