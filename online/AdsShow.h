#pragma once
// The game's door to rewarded videos: whether one is ready for a placement, and showing one
// with a completion. The menus reach it through GameManager::AdsShow_.
//
// Placements: "video" (emptying the bag, reading a received present), "video2" (sending a
// present), "rewardedVideo" (a lottery draw when none is banked).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/AdService.h"

namespace Velbrook {

class AdsShow : public Engine::Behaviour<AdsShow> {
public:
    using ShowResult = Engine::ShowResult;
    using Act = std::function<void(ShowResult)>;

    // The completion of the latest show request; each show still completes into the one it
    // was started with.
    Act actResult = [](ShowResult) {};

    bool ShowReady(const std::string& placement) const;
    // actResult = act; then, when a video is ready for the placement, shows it with act as its
    // completion (run on the main thread in a later frame, whatever the result). When none is
    // ready nothing happens and act is never called.
    // NOTE: act may run after the caller's objects are gone: capture handles and check them.
    void ShowRewardedAd(Act act, const std::string& placement);
};

}  // namespace Velbrook
