#include "ui/TweenBase.h"

namespace Velbrook {

float TweenBase::GetRate(float time) const {
    // Exactly 0 only: a tiny slice is still a slice, and dividing by it stays finite.
    if (animationTime == 0) return 1;
    return curve.Evaluate((time - startTime) / animationTime);
}

}  // namespace Velbrook
