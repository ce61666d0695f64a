#include "engine/core/Log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>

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
    LogLine line{level, std::move(text), std::chrono::system_clock::now()};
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

std::string FormatLogLine(const LogLine& line) {
    using namespace std::chrono;
    // Floor, not truncation toward zero, so that times before 1970 still get 0..999 ms.
    const auto ms = floor<milliseconds>(line.time.time_since_epoch());
    const auto s = floor<seconds>(ms);
    const std::time_t t = static_cast<std::time_t>(s.count());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>((ms - s).count()));
    std::string out;
    out.reserve(40 + line.text.size());
    out.append(stamp).append(millis).append(" [").append(LogLevelName(line.level)).append("] ").append(line.text);
    return out;
}

namespace {

// One log file and its rotated predecessors. Size is counted from what this process wrote on top
// of the file's size at opening, so a file left big by an earlier run rotates on the first line.
class RotatingFile {
public:
    RotatingFile(std::filesystem::path path, LogFileLimits limits) : path(std::move(path)), limits(limits) {}

    bool Open() {
        out.open(path, std::ios::binary | std::ios::app);
        std::error_code ec;
        size = out ? std::filesystem::file_size(path, ec) : 0;
        if (ec) size = 0;
        return static_cast<bool>(out);
    }

    void Write(const std::string& text) {
        const std::uintmax_t bytes = text.size() + 1;
        if (size > 0 && size + bytes > limits.maxBytes) Rotate();
        if (!out) return;
        out << text << '\n';
        out.flush();  // a crash must not take the lines that explain it
        size += bytes;
    }

private:
    std::filesystem::path Numbered(int n) const {
        std::filesystem::path p = path;
        p += "." + std::to_string(n);
        return p;
    }

    void Rotate() {
        out.close();
        std::error_code ec;
        if (limits.keep <= 0) {
            out.open(path, std::ios::binary | std::ios::trunc);
        } else {
            std::filesystem::remove(Numbered(limits.keep), ec);
            for (int n = limits.keep - 1; n >= 1; --n)
                if (std::filesystem::exists(Numbered(n), ec)) std::filesystem::rename(Numbered(n), Numbered(n + 1), ec);
            std::filesystem::rename(path, Numbered(1), ec);
            // When the rename failed the lines go on into the same file rather than being lost.
            out.open(path, std::ios::binary | (ec ? std::ios::app : std::ios::trunc));
        }
        size = out ? std::filesystem::file_size(path, ec) : 0;
        if (ec) size = 0;
    }

    std::filesystem::path path;
    LogFileLimits limits;
    std::ofstream out;
    std::uintmax_t size = 0;
};

}  // namespace

Result<int> Log::AddFileSink(const std::filesystem::path& path, LogFileLimits limits) {
    auto file = std::make_shared<RotatingFile>(path, limits);
    if (!file->Open()) return Fail("cannot open the log file " + path.string());
    return AddSink([file](const LogLine& l) { file->Write(FormatLogLine(l)); });
}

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
