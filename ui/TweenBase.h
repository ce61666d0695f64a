#pragma once
// One property of one target object driven over a slice of a TweenAnimation's timeline. The
// tween components of a window sit on the same object as its TweenAnimation; their targets,
// slices, curves and end values are scene content.
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Velbrook {

class TweenBase : public Engine::Component {
public:
    Engine::Handle<Engine::GameObject> target;  // the object whose property this tween drives
    float startTime = 0;      // seconds into the timeline where the slice begins
    float animationTime = 0;  // seconds; 0 makes the tween jump straight to its end value
    // Slice progress (0 at the slice's start, 1 at its end) to interpolation rate. A straight
    // ramp until the scene sets another.
    Engine::AnimationCurve curve{{.time = 0, .value = 0, .inTangent = 0, .outTangent = 1},
                                 {.time = 1, .value = 1, .inTangent = 1, .outTangent = 0}};

    // Applies the tween's state at `time` seconds into the timeline. Does nothing when the
    // target is missing or lacks the driven component.
    virtual void UpdateAnime(float time) = 0;

    // The curve at this slice's progress for timeline position `time`, unclamped: before the
    // slice it is the curve's first value, after it the last. 1 for a zero-length slice.
    float GetRate(float time) const;
};

}  // namespace Velbrook
