#pragma once
// The log: lines with a level, written to every attached sink (stderr, a file, a test capture).
#include <functional>
#include <string>
#include <vector>

namespace Engine {

enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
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
