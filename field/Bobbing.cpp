/*
 * Sums game time and poses the object each frame as a sine offset from the transform taken at
 * creation, so errors do not build up.
 */
#include "field/Bobbing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Velbrook {

namespace {
constexpr float kTwoPi = 6.2831853f;
}

void Bobbing::OnCreate() {
    rest = transform().localPosition;
    restTurn = transform().localRotation;
}

float Bobbing::Rise() const { return height * std::sin(kTwoPi * time / std::max(period, 1e-3f)); }

void Bobbing::OnUpdate() {
    time += static_cast<float>(Engine::Time::deltaTime);
    transform().localPosition = rest + Engine::Vector3{0, Rise(), 0};
    // One full sway takes two periods: 4 s at the default period of 2.
    const float turn = sway * std::sin(kTwoPi * time / std::max(2 * period, 1e-3f));
    transform().localRotation = restTurn * Engine::Quaternion::Euler(0, turn, 0);
}

}  // namespace Velbrook
