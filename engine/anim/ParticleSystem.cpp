#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimSystem.h"

namespace Engine {

void ParticleSystem::OnCreate() {
    AnimSystem::Get().particleSystems.Add(this);
    if (playOnAwake) Play();
}
void ParticleSystem::OnDestroy() { AnimSystem::Get().particleSystems.Remove(this); }

void ParticleSystem::Play() {
    if (emitting) return;
    emitting = true;
    playTime = 0;
    pending = 0;
}

void ParticleSystem::Stop() { emitting = false; }

void ParticleSystem::Step(float seconds) {
    if (seconds <= 0) return;
    for (float& a : ages) a += seconds;
    std::erase_if(ages, [this](float a) { return a >= startLifetime; });
    if (!emitting) return;
    float active = seconds;
    if (!loop) active = std::max(0.0f, std::min(seconds, duration - playTime));
    playTime += seconds;
    pending += std::max(0.0f, emissionRate) * active;
    int born = static_cast<int>(std::floor(pending));
    pending -= static_cast<float>(born);
    for (int i = 0; i < born; ++i) ages.push_back(0);
    if (!loop && playTime >= duration) emitting = false;
}

}  // namespace Engine
