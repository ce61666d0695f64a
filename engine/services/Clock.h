#pragma once
// The device's local date and time.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/core/Result.h"

namespace Engine {

using SystemTime = std::chrono::system_clock::time_point;

// A broken-down local date and time (the process's time zone).
struct LocalDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t ticks100ns = 0;  // below the second, in 100 ns units
};

LocalDateTime ToLocal(SystemTime t);
// "YYYY-MM-DDTHH:MM:SS", read as local time; an error for anything else or an invalid date.
Result<SystemTime> ParseLocal(const std::string& text);
std::string FormatLocal(SystemTime t);

class Clock {
public:
    virtual ~Clock() = default;
    virtual SystemTime Now() const = 0;
};

class RealClock final : public Clock {
public:
    SystemTime Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that only moves when told: set by scripts, advanced by the headless front end with the
// frames' real time.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(SystemTime start) : now(start) {}
    SystemTime Now() const override { return now; }
    void Set(SystemTime t) { now = t; }
    void Advance(double seconds) {
        now += std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(seconds));
    }

private:
    SystemTime now;
};

}  // namespace Engine
