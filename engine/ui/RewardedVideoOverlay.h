#pragma once
// The picture of a local rewarded video: a full-screen canvas above every other one, a dark
// backdrop that takes every pointer hit (so neither the game's UI nor its world sees a touch
// while it shows), a small planet turning with its moon, a countdown of the whole seconds left,
// a bar of the time gone and a skip control labelled kSkipText.
//
// It reports once: Finished when its time has run out, Skipped at a click on the skip control,
// Failed when it is destroyed before either (its scene went away, the runtime ended). The
// report is posted to the main-thread queue, so it runs when the next frame drains it; the
// overlay's objects are destroyed in the frame that decided the result. The clock stops while
// the application is paused.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/AdService.h"

namespace Engine {

class Image;
class RectTransform;
class Text;

class RewardedVideoOverlay : public Behaviour<RewardedVideoOverlay> {
public:
    enum class TimeBase { Real, Game };

    static constexpr int kSortingOrder = 32000;  // above every canvas of the game
    static constexpr float kDesignHeight = 1600;  // canvas units across the screen's height
    static inline const char* const kSkipText = "スキップ";
    static inline const char* const kRootName = "RewardedVideo";

    std::string placement;
    double length = 5;     // seconds of the time base
    double remaining = 5;  // seconds of the time base
    TimeBase timeBase = TimeBase::Real;
    AdService::Completion completion;  // empty once reported

    Handle<Text> countdown;
    Handle<Image> skip;
    Handle<RectTransform> planet, tree, moon, moonNear, progress;

    // Builds the overlay's objects in the current runtime's active scene, kept across scene
    // changes, and starts its clock. The completion runs as the header says.
    static RewardedVideoOverlay* Open(const std::string& placement, double seconds, TimeBase timeBase,
                                      AdService::Completion completion);

    // Ends the video now with Skipped (nothing once it has reported).
    void Skip();
    // The countdown's text for `remaining` seconds: the whole seconds left, rounded up.
    static std::string CountdownText(double remaining);

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // Posts the completion and forgets it; the caller destroys the overlay where it may.
    void Report(ShowResult result);
    void Animate();
};

}  // namespace Engine
