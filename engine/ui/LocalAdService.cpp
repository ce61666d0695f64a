/*
 * Answers a placement's readiness and plays its video by opening an overlay, whose remaining
 * completion marks it as still running.
 */
#include "engine/ui/LocalAdService.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

bool LocalAdService::IsReady(const std::string& placement) const {
    // Report empties the completion, so placements can be ready again before the finished overlay
    // is gone.
    if (RewardedVideoOverlay* playing = showing.Get(); playing && playing->completion) return false;
    auto it = overrides.find(placement);
    if (it != overrides.end()) return it->second;
    return settings.readiness == AdReadiness::Ready;
}

void LocalAdService::Show(const std::string& placement, Completion completion) {
    if (!IsReady(placement)) {
        Log::Info("rewarded video \"" + placement + "\" not ready");
        // Failure is posted to the main thread, like the overlay's own results.
        Runtime::Current().mainThread().Post([completion = std::move(completion)] {
            if (completion) completion(ShowResult::Failed);
        });
        return;
    }
    showing = RewardedVideoOverlay::Open(placement, settings.seconds, settings.timeBase, std::move(completion));
}

}  // namespace Engine
