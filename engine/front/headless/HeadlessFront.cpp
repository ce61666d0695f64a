#include "engine/front/headless/HeadlessFront.h"

#include <cmath>

namespace Engine {

void HeadlessFront::RunFor(double seconds, double frameSeconds) {
    if (frameSeconds <= 0) return;
    // Counted, not accumulated, so that 60 frames of 1/60 s are exactly one second.
    auto frames = static_cast<long>(std::ceil(seconds / frameSeconds - 1e-9));
    for (long i = 0; i < frames; ++i) Step(frameSeconds);
}

}  // namespace Engine
