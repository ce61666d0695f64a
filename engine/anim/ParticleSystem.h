#pragma once
// A particle emitter, simulated headlessly as particle ages only (the front end gives them a
// look). Emits `emissionRate` particles per second of game time while playing; each lives
// `startLifetime` seconds. A non-looping system stops emitting after `duration` seconds. It
// steps in frame step 6b.
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    float duration = 5;        // seconds
    bool loop = true;
    bool playOnAwake = true;   // starts playing when created
    float emissionRate = 10;   // particles per second
    float startLifetime = 1;   // seconds

    // Starts emitting from time 0; a system already playing goes on.
    void Play();
    // Stops emitting; living particles fade out over their lifetimes.
    void Stop();
    // Removes every living particle.
    void Clear() { ages.clear(); }

    bool isPlaying() const { return emitting; }
    // Playing, or particles still alive.
    bool IsAlive() const { return emitting || !ages.empty(); }
    float time() const { return playTime; }  // seconds since Play
    int particleCount() const { return static_cast<int>(ages.size()); }
    const std::vector<float>& particleAges() const { return ages; }  // seconds

    // Called by the animation system once per frame with game seconds.
    void Step(float seconds);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool emitting = false;
    float playTime = 0;
    float pending = 0;  // fractional particles not yet emitted
    std::vector<float> ages;
};

}  // namespace Engine
