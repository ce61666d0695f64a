#pragma once
// The game's own rewarded-video player: a video is a RewardedVideoOverlay of a few seconds
// over the whole screen. Readiness is a setting for every placement (AdReadiness), which a
// placement can override; while a video shows no placement is ready, and a show started then
// fails.
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/services/AdService.h"
#include "engine/ui/RewardedVideoOverlay.h"

namespace Engine {

class LocalAdService final : public AdService {
public:
    struct Settings {
        AdReadiness readiness = AdReadiness::Ready;
        double seconds = 5;  // a video's length, in seconds of the time base
        // Real in a window (a video takes the viewer's time); Game headless, where the frames
        // are the only clock and scripts wait videos out in game seconds.
        RewardedVideoOverlay::TimeBase timeBase = RewardedVideoOverlay::TimeBase::Real;
    };

    explicit LocalAdService(Settings settings) : settings(settings) {}

    void SetReady(const std::string& placement, bool ready) { overrides[placement] = ready; }
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement, Completion completion) override;

    // The video showing now; null when none.
    RewardedVideoOverlay* Showing() const { return showing.Get(); }
    const Settings& settingsInUse() const { return settings; }

private:
    Settings settings;
    std::map<std::string, bool> overrides;
    Handle<RewardedVideoOverlay> showing;
};

}  // namespace Engine
