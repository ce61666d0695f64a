/*
 * Passes rewarded-video requests to the runtime's ad service after asking whether one is ready.
 */
#include "online/AdsShow.h"

#include "engine/core/Runtime.h"

namespace Velbrook {

bool AdsShow::ShowReady(const std::string& placement) const {
    return Engine::Runtime::Current().ads().IsReady(placement);
}

void AdsShow::ShowRewardedAd(Act act, const std::string& placement) {
    // A copy, taken before act is moved into Show.
    actResult = act;
    if (!ShowReady(placement)) return;
    Engine::Runtime::Current().ads().Show(placement, std::move(act));
}

}  // namespace Velbrook
