#pragma once
// The date-time stamp form of PlayerData::saveTime: bit 63 set (a local-time value), bits 0-61
// the instant in 100 ns ticks since 0001-01-01 00:00:00 UTC (proleptic Gregorian), bit 62 clear.
// The value reads as a negative number.
#include <chrono>
#include <cstdint>

#include "engine/services/Clock.h"

namespace Velbrook::DateStamp {

inline constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;
inline constexpr uint64_t kLocalFlag = uint64_t{1} << 63;
inline constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

inline int64_t FromTime(Engine::SystemTime t) {
    int64_t ticks = std::chrono::duration_cast<Ticks>(t.time_since_epoch()).count() + kTicksAtUnixEpoch;
    return static_cast<int64_t>(kLocalFlag | (static_cast<uint64_t>(ticks) & kTicksMask));
}

// The instant of a stamp; the flag bits are ignored.
inline Engine::SystemTime ToTime(int64_t stamp) {
    int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(stamp) & kTicksMask);
    return Engine::SystemTime(std::chrono::duration_cast<Engine::SystemTime::duration>(Ticks(ticks - kTicksAtUnixEpoch)));
}

// Whole seconds from the stamp to `now`, truncated toward zero and saturated to 32 bits.
inline int32_t ElapsedSeconds(int64_t stamp, Engine::SystemTime now) {
    int64_t nowTicks = std::chrono::duration_cast<Ticks>(now.time_since_epoch()).count() + kTicksAtUnixEpoch;
    int64_t thenTicks = static_cast<int64_t>(static_cast<uint64_t>(stamp) & kTicksMask);
    int64_t seconds = (nowTicks - thenTicks) / 10000000;  // C++ division truncates toward zero
    if (seconds > INT32_MAX) return INT32_MAX;
    if (seconds < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(seconds);
}

}  // namespace Velbrook::DateStamp
