/*
 * Converts between milliseconds since the Unix epoch and the fixed 24-character UTC text. For
 * years 0 to 9999, ParseDate reads back exactly what FormatDate writes.
 */
#include "server/Dates.h"

#include <chrono>
#include <cstdio>

namespace VelbrookServer {

int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string FormatDate(int64_t milliseconds) {
    using namespace std::chrono;
    sys_time<std::chrono::milliseconds> t{std::chrono::milliseconds(milliseconds)};
    // Rounds down, not towards zero, so times before 1970 keep a positive time of day: -1 gives
    // 1969-12-31T23:59:59.999Z.
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss hms{t - day};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()), static_cast<int>(hms.subseconds().count()));
    return out;
}

std::optional<int64_t> ParseDate(const std::string& text) {
    // The length is tested first, which keeps every index here and in number() within the text.
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.' || text[23] != 'Z')
        return std::nullopt;
    // Gives -1 for anything but digits, so signs and spaces are refused too.
    auto number = [&](size_t at, size_t n) -> int {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
        s = number(17, 2), ms = number(20, 3);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || ms < 0 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // Refuses days the calendar lacks, such as month 13 or 30 February.
    if (!ymd.ok()) return std::nullopt;
    // 1970-01-02T00:00:01.500Z is 86400000 + 1500 = 86401500.
    auto t = sys_days(ymd) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

}  // namespace VelbrookServer
