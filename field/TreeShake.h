#pragma once
// A tree's shake when it plays (a FieldObject's "Play" state): the crown sways about the trunk's
// foot, widely at first and dying away by the end of the state, then stands still; the things it
// drops fall from the crown to the ground during the first part of the shake, each anchor from
// its own height, so the dropped items ride down with them.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Velbrook {

class TreeShake : public Engine::Behaviour<TreeShake> {
public:
    static constexpr float kSway = 9;          // degrees at the start of the shake
    static constexpr float kSwaysPerSecond = 3.5f;
    static constexpr float kFallSeconds = 0.6f;

    struct Drop {
        Engine::Handle<Engine::GameObject> anchor;
        float fromHeight = 2;  // metres above the anchor's resting place, where the fall starts
    };

    Engine::Handle<Engine::Animator> animator;    // taken from the same object at creation when unset
    Engine::Handle<Engine::GameObject> crown;     // the swaying part, its pivot at the trunk's foot
    std::vector<Drop> drops;

    // Degrees the crown leans now (0 at rest).
    float Lean() const;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    // Seconds into the shake, or a negative number when the tree is not shaking.
    float ShakeSeconds(float* length) const;

    std::vector<Engine::Vector3> rests;  // the drops' resting places, as built
};

}  // namespace Velbrook
