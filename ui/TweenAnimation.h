#pragma once
// The timeline player behind every window, pop-up and HUD effect: it runs the TweenBase
// components on its own object forward (to show) or backward (to hide).
//
// A play: Play() sets the clock to 0 and advances it once at once, so the first state shown is
// already one frame in; each later frame (OnUpdate, while the object is active) advances it by
// the frame's game time and applies every tween at that timeline position, or at totalTime
// minus it when reversed. The frame whose clock reaches totalTime still applies its position
// (at or past the end) and then stops, so every tween ends on its last value (first, reversed).
// A Play during a play restarts from 0 in the new direction; nothing is blended.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/TweenBase.h"

namespace Velbrook {

class TweenAnimation : public Engine::Behaviour<TweenAnimation> {
public:
    // The tweens on this object, in component order; none until SetUp (an empty list is set up).
    std::optional<std::vector<Engine::Handle<TweenBase>>> tweens;
    float currentTime = 0;  // seconds of game time since the current play began
    float totalTime = 0;    // seconds: the latest end of a slice seen by SetUp
    bool playing = false;
    bool reverse = false;   // the current play runs from the timeline's end to its start

    // Collects the tweens on this object and raises totalTime to the latest slice end among
    // them; it never lowers it, so a tween removed later still keeps the timeline long.
    void SetUp();
    // Starts a play (SetUp first if it never ran) and applies its first frame.
    void Play(bool reverse);
    // Play, then calls `act` (if any) once, in the first frame check that finds the player idle
    // (the next frame at the earliest); a Play in between extends the wait.
    // NOTE: the wait is a routine of this component: deactivating or destroying this object
    // before the play ends drops `act` without a call.
    void PlayWait(bool reverse, std::function<void()> act);

protected:
    void OnUpdate() override;

private:
    void Advance();
    Engine::Routine WaitIdle(std::function<void()> act);
};

// How every window closes: `anime` (if any) played backward, then `objects` hidden when it has
// ended; without an animation they are hidden at once. Objects gone by then are skipped.
void PlayBackwardThenHide(TweenAnimation* anime, std::vector<Engine::Handle<Engine::GameObject>> objects);

}  // namespace Velbrook
