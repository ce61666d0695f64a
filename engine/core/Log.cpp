#include "engine/core/Log.h"

#include <map>

namespace Engine {
namespace {
struct Sinks {
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    LogLevel minimum = LogLevel::Debug;
};
Sinks& State() {
    static Sinks s;
    return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string text) {
    auto& s = State();
    if (level < s.minimum) return;
    LogLine line{level, std::move(text)};
    // A sink may add or remove sinks; iterate over a copy of the ids.
    std::vector<int> ids;
    for (auto& [id, sink] : s.sinks) ids.push_back(id);
    for (int id : ids) {
        auto it = s.sinks.find(id);
        if (it != s.sinks.end()) it->second(line);
    }
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }

LogCapture::LogCapture() : sinkId(Log::AddSink([this](const LogLine& l) { lines.push_back(l); })) {}
LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

bool LogCapture::Contains(const std::string& text, LogLevel level) const {
    for (const auto& l : lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }
size_t LogCapture::Count(const std::string& text) const {
    size_t n = 0;
    for (const auto& l : lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace Engine
