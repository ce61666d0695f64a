/*
 * Steps animators before particle systems, skipping inactive or dying ones, so a listed particle
 * system played by an animation event already moves this frame.
 */
#include "engine/anim/AnimSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Time.h"

namespace Engine {

void AnimSystem::AfterUpdate() {
    float dt = static_cast<float>(Time::deltaTime);
    for (Animator* a : animators.Items())
        if (!a->IsDestroying() && a->isActiveAndEnabled()) a->Step(dt);
    for (ParticleSystem* p : particleSystems.Items())
        if (!p->IsDestroying() && p->isActiveAndEnabled()) p->Step(dt);
}

}  // namespace Engine
