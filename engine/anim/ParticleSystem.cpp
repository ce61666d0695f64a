#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/AnimSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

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
    // Seeded afresh by the seed and where the system plays: copies of one effect played in
    // different places scatter differently, and a run repeats exactly.
    const Vector3 at = transform().position();
    uint32_t bits[3];
    std::memcpy(bits, &at.x, sizeof(float));
    std::memcpy(bits + 1, &at.y, sizeof(float));
    std::memcpy(bits + 2, &at.z, sizeof(float));
    randomState = randomSeed * 2654435761u ^ bits[0] * 73856093u ^ bits[1] * 19349663u ^ bits[2] * 83492791u;
    if (randomState == 0) randomState = 0x9e3779b9u;
    Emit(burstCount);
}

void ParticleSystem::Stop() { emitting = false; }

Color ParticleSystem::ColorAt(float life) const {
    auto mix = [life](float a, float b) { return a + (b - a) * life; };
    return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g), mix(startColor.b, endColor.b),
            mix(startColor.a, endColor.a)};
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and the same particles on every run of a seed.
    if (randomState == 0) randomState = randomSeed ? randomSeed : 0x9e3779b9u;
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return static_cast<float>(randomState >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    const Transform& t = transform();
    const Vector3 origin = t.position();
    const Quaternion rotation = t.rotation();
    const float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * kPi / 180);
    for (int i = 0; i < count; ++i) {
        // A direction uniform over the cap within `spread` of up: its height uniform in [cos, 1].
        const float y = 1 - Random01() * (1 - cosSpread);
        const float around = 2 * kPi * Random01();
        const float ring = std::sqrt(std::max(0.0f, 1 - y * y));
        const Vector3 direction = rotation * Vector3{ring * std::cos(around), y, ring * std::sin(around)};
        // A point uniform in the ball: the cube root spreads them evenly by volume.
        const float reach = shapeRadius * std::cbrt(Random01());
        Particle p;
        p.position = origin + direction * reach;
        p.velocity = direction * startSpeed;
        particles.push_back(p);
    }
}

void ParticleSystem::Step(float seconds) {
    if (seconds <= 0) return;
    const float keep = drag > 0 ? std::max(0.0f, 1 - drag * seconds) : 1.0f;
    for (Particle& p : particles) {
        p.age += seconds;
        p.position = p.position + p.velocity * seconds;
        p.velocity.y -= gravity * seconds;
        p.velocity = p.velocity * keep;
    }
    std::erase_if(particles, [this](const Particle& p) { return p.age >= startLifetime; });
    if (!emitting) return;
    float active = seconds;
    if (!loop) active = std::max(0.0f, std::min(seconds, duration - playTime));
    playTime += seconds;
    pending += std::max(0.0f, emissionRate) * active;
    int born = static_cast<int>(std::floor(pending));
    pending -= static_cast<float>(born);
    Emit(born);
    if (!loop && playTime >= duration) emitting = false;
}

}  // namespace Engine
