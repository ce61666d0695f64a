#pragma once
// The state a layer is playing, as Animator::GetCurrentAnimatorStateInfo reports it.
#include <string>

namespace Engine {

struct AnimatorStateInfo {
    std::string name;  // empty when the layer has no state
    // Time in the state over its length: 0 on entry, 1 when it has played once, and growing on
    // (2 after two cycles...), for looping and non-looping states alike.
    float normalizedTime = 0;
    float length = 0;  // seconds
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

}  // namespace Engine
