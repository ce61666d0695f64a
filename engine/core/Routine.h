#pragma once
// Routines: C++20 coroutines that a component starts and the frame loop resumes.
//
//   Engine::Routine Blink(Lamp* self) {          // NOTE: `self` may be gone after any co_await
//       co_await Engine::Wait::Seconds(0.5);     //   of game time; Wait::RealSeconds ignores the time scale
//       co_await Engine::Wait::NextFrame();
//       auto ready = [this] { return loaded; };
//       co_await Engine::Wait::Until(ready);     // tested once per frame (see the NOTE below)
//       co_await Engine::Wait::EndOfFrame();     // after every after-frame call of this frame
//       co_await OtherRoutine();                 // runs the inner routine to its end first
//   }
//   component->StartRoutine(Blink(this));
//
// NOTE: GCC 12 destroys the argument temporaries of a co_await expression twice (a capturing
// lambda written inside `co_await Wait::Until(...)`, a std::string built inside
// `co_await Inner(std::string(...))`). Name such values in a local first:
//     auto done = [op] { return op->isDone; };
//     co_await Wait::Until(done);
// Wait::Until refuses a capturing temporary at compile time; for routine arguments, take care.
//
// A routine runs at once up to its first wait. It ends with its component: when the component or
// its object is destroyed or the object is deactivated, the routine's frame is freed at the next
// step and never resumed. A routine's captured pointers are only safe because of that rule.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

class Component;

enum class WaitKind { None, NextFrame, Until, GameSeconds, RealSeconds, EndOfFrame, Child };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;  // Time::time or Time::realtimeSinceStartup to reach
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    Handle Release() {
        Handle h = handle;
        handle = {};
        return h;
    }

    // co_await on a routine runs it to its end before the awaiting routine goes on.
    bool await_ready() const noexcept { return !handle; }
    void await_suspend(std::coroutine_handle<promise_type> outer);
    void await_resume() const noexcept {}

private:
    Handle handle;
};

namespace Wait {

struct Awaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) { h.promise().wait = state; }
    void await_resume() const noexcept {}
};

Awaiter NextFrame();
Awaiter UntilCondition(std::function<bool()> condition);
template <class F>
Awaiter Until(F&& condition) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_empty_v<std::remove_cvref_t<F>>,
                  "a capturing condition must be a named local: GCC 12 destroys co_await temporaries twice");
    return UntilCondition(std::function<bool()>(condition));
}
Awaiter Seconds(double gameSeconds);
Awaiter RealSeconds(double realSeconds);
Awaiter EndOfFrame();

}  // namespace Wait

// Identifies one started routine, for StopRoutine.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace Engine
