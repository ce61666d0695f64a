#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace Engine {

// Implemented by the runtime: the routine now running awaits `child`, which must run first.
void PushChildRoutine(std::coroutine_handle<Routine::promise_type> child);

void Routine::await_suspend(std::coroutine_handle<promise_type> outer) {
    outer.promise().wait = WaitState{WaitKind::Child, 0, {}};
    PushChildRoutine(handle);
}

namespace Wait {
Awaiter NextFrame() { return {WaitState{WaitKind::NextFrame, 0, {}}}; }
Awaiter UntilCondition(std::function<bool()> condition) { return {WaitState{WaitKind::Until, 0, std::move(condition)}}; }
Awaiter Seconds(double gameSeconds) { return {WaitState{WaitKind::GameSeconds, Time::time + gameSeconds, {}}}; }
Awaiter RealSeconds(double realSeconds) {
    return {WaitState{WaitKind::RealSeconds, Time::realtimeSinceStartup + realSeconds, {}}};
}
Awaiter EndOfFrame() { return {WaitState{WaitKind::EndOfFrame, 0, {}}}; }
}  // namespace Wait

}  // namespace Engine
