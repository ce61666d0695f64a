#pragma once
// A gentle float for something that should catch the eye (a present's bow): the object rises and
// sinks about where it was built and sways about the vertical, in game time, so a paused game
// holds it still.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velbrook {

class Bobbing : public Engine::Behaviour<Bobbing> {
public:
    float height = 0.08f;   // metres above and below its place
    float period = 2.0f;    // seconds for one rise and fall
    float sway = 12;        // degrees either way about the vertical

    // Metres above its place now.
    float Rise() const;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    Engine::Vector3 rest;
    Engine::Quaternion restTurn;
    float time = 0;  // seconds of game time while active
};

}  // namespace Velbrook
