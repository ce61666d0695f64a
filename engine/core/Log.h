#pragma once
// The log: lines with a level and the time they were written, sent to every attached sink
// (stderr, the profile's file, a test capture). Sinks that write text use FormatLogLine, so every
// written line starts with the same UTC stamp; a capture keeps the bare text to match on.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
    std::chrono::system_clock::time_point time{};  // stamped by Log::Write
};

// "2026-05-04T09:08:07.123Z [info] text": the time in UTC to the millisecond (ISO 8601), so that
// lines from players in different time zones, and across a change of summer time, sort alike.
std::string FormatLogLine(const LogLine& line);

// How big a log file may grow: when the next line would take the file past maxBytes it becomes
// NAME.1 (NAME.1 becomes NAME.2, ...; the oldest of `keep` is dropped) and NAME starts empty.
// At most (keep + 1) × maxBytes on disk, give or take one line.
struct LogFileLimits {
    std::uintmax_t maxBytes = 1024 * 1024;
    int keep = 3;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Write(LogLevel level, std::string text);
    static void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
    static void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    static void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
    static void Debug(std::string text) { Write(LogLevel::Debug, std::move(text)); }

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Lines below this level reach no sink. Default: Debug (everything).
    static void SetMinimumLevel(LogLevel level);

    // Appends formatted lines to the file at `path`, rotating it by `limits`. Fails when the file
    // cannot be opened; RemoveSink closes it.
    static Result<int> AddFileSink(const std::filesystem::path& path, LogFileLimits limits = {});
};

// Collects every line written while it lives, for assertions in tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(const std::string& text, LogLevel level) const;
    bool Contains(const std::string& text) const;
    size_t Count(const std::string& text) const;
    void Clear() { lines.clear(); }

private:
    std::vector<LogLine> lines;
    int sinkId;
};

}  // namespace Engine
