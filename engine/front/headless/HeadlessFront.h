#pragma once
// The headless front end: runs the runtime's frames at durations the caller gives, with no
// window. Real time is simulated: each frame advances real time (and the scripted device clock)
// by its duration, so a run is exactly repeatable and as fast as the machine allows.
#include "engine/core/Runtime.h"
#include "engine/services/Clock.h"

namespace Engine {

class HeadlessFront {
public:
    // `clock` is the runtime's device clock when it is scripted (else null: the device clock is
    // the real one and is left alone).
    HeadlessFront(Runtime& runtime, ScriptedClock* clock) : runtime(runtime), clock(clock) {}

    void RunFrames(int count, double frameSeconds) {
        for (int i = 0; i < count; ++i) Step(frameSeconds);
    }
    // Frames of `frameSeconds` until at least `seconds` of real time have passed.
    void RunFor(double seconds, double frameSeconds);
    // Frames until `done` is true or `maxFrames` have run; true when `done` became true.
    template <class F>
    bool RunUntil(F&& done, int maxFrames, double frameSeconds) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step(frameSeconds);
        }
        return done();
    }
    void Step(double frameSeconds) {
        if (clock) clock->Advance(frameSeconds);
        runtime.Frame(frameSeconds);
    }

private:
    Runtime& runtime;
    ScriptedClock* clock;
};

}  // namespace Engine
