#pragma once
// Rewarded videos, shown by named placement.
//
// Contract for every implementation:
//   - IsReady(placement) says whether Show would play a video for it now.
//   - Show(placement, completion) plays one; the completion runs exactly once, on the main
//     thread, in a frame after the one that called Show (never inside Show), with Finished when
//     the video played to its end, Skipped when the viewer cut it short, Failed when nothing
//     could be shown (the placement was not ready, another video was playing, the player went
//     away). The completion may outlive whatever the caller's closure refers to: it must hold
//     handles and check them.
#include <functional>
#include <string>

namespace Engine {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

const char* ShowResultName(ShowResult result);

// Which placements have a video, for the implementations that take it as a setting.
enum class AdReadiness { Ready, None };

class AdService {
public:
    using Completion = std::function<void(ShowResult)>;
    virtual ~AdService() = default;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement, Completion completion) = 0;
};

}  // namespace Engine
