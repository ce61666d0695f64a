/*
 * Converts between system instants and local calendar fields or text through the C library's time
 * zone rules. FormatLocal builds on ToLocal and drops the part below the second.
 */
#include "engine/services/Clock.h"

#include <cstdio>
#include <ctime>

namespace Engine {

LocalDateTime ToLocal(SystemTime t) {
    using namespace std::chrono;
    auto secs = time_point_cast<seconds>(t);
    // The cast truncates toward zero: 0.3 s before 1970 becomes 0, so stepping back to -1 leaves
    // 7,000,000 ticks, never a negative count.
    if (secs > t) secs -= seconds(1);  // floor for instants before 1970
    std::time_t tt = system_clock::to_time_t(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    LocalDateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.ticks100ns = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(t - secs).count();
    return d;
}

Result<SystemTime> ParseLocal(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    // A field shorter than its width leaves a character for `tail`, making seven conversions
    // instead of six.
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return Fail("not a local date and time YYYY-MM-DDTHH:MM:SS: " + text);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    std::tm check = tm;
    std::time_t tt = std::mktime(&tm);
    // mktime normalises impossible dates: 30 February comes back in March, so a changed date
    // betrays it.
    if (tt == static_cast<std::time_t>(-1) || tm.tm_mday != check.tm_mday || tm.tm_mon != check.tm_mon ||
        tm.tm_year != check.tm_year)
        return Fail("no such local date and time: " + text);
    return std::chrono::system_clock::from_time_t(tt);
}

std::string FormatLocal(SystemTime t) {
    LocalDateTime d = ToLocal(t);
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    return b;
}

}  // namespace Engine
