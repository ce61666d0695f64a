#pragma once
// Dates on the wire: "YYYY-MM-DDTHH:MM:SS.mmmZ", always UTC.
#include <cstdint>
#include <optional>
#include <string>

namespace VelbrookServer {

// Milliseconds since the Unix epoch.
int64_t NowMilliseconds();
std::string FormatDate(int64_t milliseconds);
// Only the exact form above.
std::optional<int64_t> ParseDate(const std::string& text);

}  // namespace VelbrookServer
