#pragma once
// A particle emitter, simulated headlessly (ages, places and speeds, the same on every run) and
// given its look by the front end: each particle a soft round dot facing the camera, its colour
// and size running from the start values to the end values over its life. Emits
// `emissionRate` particles per second of game time while playing, and `burstCount` at once
// when Play starts; each lives `startLifetime` seconds. A non-looping system stops emitting
// after `duration` seconds. It steps in frame step 6b.
//
// Particles live in world space: born at the emitter's position (within `shapeRadius` of it),
// they fly on from there however the emitter moves afterwards, so a moving character leaves a
// trail of dust behind.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace Engine {

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    enum class Blend { Alpha, Additive };  // over the picture: blended by alpha, or light added

    float duration = 5;        // seconds
    bool loop = true;
    bool playOnAwake = true;   // starts playing when created
    float emissionRate = 10;   // particles per second
    int burstCount = 0;        // particles born at once when Play starts
    float startLifetime = 1;   // seconds

    // Birth: where and how fast.
    float shapeRadius = 0;  // metres: born anywhere within this ball around the emitter
    float startSpeed = 1.5f;  // metres per second
    // Directions lie within this angle of the emitter's up axis (degrees): 180 every way, 90 the
    // upper half, 0 straight up.
    float spread = 180;
    float gravity = 0;  // metres per second squared pulling down (negative: rising)
    float drag = 0;     // per second: the share of the speed lost in a second, 0 none

    // Look over each particle's life, from birth (start) to death (end); straight alpha.
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float startSize = 0.5f;  // metres across
    float endSize = 0.15f;   // metres across
    Blend blend = Blend::Alpha;
    uint32_t randomSeed = 1;  // the same seed, played at the same place, gives the same particles

    struct Particle {
        float age = 0;      // seconds
        Vector3 position;   // world metres
        Vector3 velocity;   // world metres per second
    };

    // Starts emitting from time 0 (and bursts); a system already playing goes on.
    void Play();
    // Stops emitting; living particles fade out over their lifetimes.
    void Stop();
    // Removes every living particle.
    void Clear() { particles.clear(); }

    bool isPlaying() const { return emitting; }
    // Playing, or particles still alive.
    bool IsAlive() const { return emitting || !particles.empty(); }
    float time() const { return playTime; }  // seconds since Play
    int particleCount() const { return static_cast<int>(particles.size()); }
    const std::vector<Particle>& Particles() const { return particles; }

    // A particle's life so far, 0 at birth to 1 at death, and its look there.
    float LifeFraction(const Particle& p) const { return startLifetime > 0 ? std::min(1.0f, p.age / startLifetime) : 1.0f; }
    Color ColorAt(float life) const;
    float SizeAt(float life) const { return startSize + (endSize - startSize) * life; }

    // Called by the animation system once per frame with game seconds.
    void Step(float seconds);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Emit(int count);
    float Random01();

    bool emitting = false;
    float playTime = 0;
    float pending = 0;  // fractional particles not yet emitted
    uint32_t randomState = 0;  // 0: not seeded yet
    std::vector<Particle> particles;
};

}  // namespace Engine
