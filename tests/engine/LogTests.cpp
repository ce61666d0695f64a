// The log's stamps and its file. Guards against lines without a time, stamps in the machine's
// local zone or with the wrong milliseconds, a log file that grows without end, rotation that
// loses or reorders the newest lines, and a test capture that sees the stamp instead of the text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Log.h"

using namespace Engine;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, so a whole-file comparison also checks the
// newlines. A file that cannot be opened reads as an empty string, which then fails the caller's
// comparison.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Newlines are dropped and an empty file gives no lines, so the size of the result is the number
// of lines the sink wrote.
std::vector<std::string> LinesOf(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(ReadFile(p));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Gives each test a folder of its own under the system's temporary directory. The process id and
// the test name are both in the path, so tests running at the same time do not write into each
// other's logs.
class LogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velbrook-log-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers must go first: a sink appends to a file it finds, so old lines would upset the
        // line counts and the rotation.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path File(const std::string& name = "velbrook.log") const { return dir / name; }
    fs::path dir;
};

}  // namespace

TEST(LogStamp, a_line_is_stamped_in_utc_to_the_millisecond_whatever_the_local_zone) {
    struct Case {
        system_clock::time_point time;
        LogLevel level;
        const char* expected;
    };
    // The cases sit on edges: the epoch itself, the last millisecond of a leap day, 999
    // microseconds that must be cut off and not rounded up to .001, and one millisecond before the
    // epoch, which has to round down into 1969 to give .999.
    const Case cases[] = {
        {system_clock::time_point{}, LogLevel::Info, "1970-01-01T00:00:00.000Z [info] hello"},
        {system_clock::time_point{milliseconds{1709251199999}}, LogLevel::Warning,
         "2024-02-29T23:59:59.999Z [warning] hello"},
        {system_clock::time_point{milliseconds{1709251200000} + microseconds{999}}, LogLevel::Error,
         "2024-03-01T00:00:00.000Z [error] hello"},
        {system_clock::time_point{milliseconds{-1}}, LogLevel::Debug, "1969-12-31T23:59:59.999Z [debug] hello"},
    };
    const char* old = std::getenv("TZ");
    // The value is copied because the setenv calls below may invalidate the pointer from getenv.
    // After the loop the pointer is only tested for null.
    const std::string saved = old ? old : "";
    // POSIX zone strings count westwards, so JST-9 is nine hours ahead of UTC. A stamp in local
    // time would show the epoch as 09:00 there and as 19:00 of the day before in the third zone.
    for (const char* zone : {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (const Case& c : cases) {
            EXPECT_EQ(FormatLogLine(LogLine{c.level, "hello", c.time}), c.expected) << "TZ=" << zone;
        }
    }
    // The zone belongs to the whole process, so later tests would inherit it. A variable that was
    // unset is removed again, and tzset makes the C library take up the change.
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(LogStamp, written_lines_carry_the_time_of_writing_and_captures_see_the_bare_text) {
    LogCapture capture;
    // Reading the clock on both sides of the call brackets the line's time without assuming how
    // long the call takes.
    const auto before = system_clock::now();
    Log::Warning("the camp has no chest");
    const auto after = system_clock::now();
    ASSERT_EQ(capture.Lines().size(), 1u);
    const LogLine& line = capture.Lines()[0];
    EXPECT_EQ(line.text, "the camp has no chest");
    EXPECT_TRUE(capture.Contains("the camp has no chest", LogLevel::Warning));
    EXPECT_GE(line.time, before);
    EXPECT_LE(line.time, after);
    // regex_match has to cover the whole string, so this also shows that the formatted line has no
    // trailing newline.
    EXPECT_TRUE(std::regex_match(FormatLogLine(line),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[warning\] the camp has no chest)")));
}

TEST_F(LogFolder, the_file_gets_every_line_stamped_and_is_appended_to_across_runs) {
    for (int run = 0; run < 2; ++run) {
        auto sink = Log::AddFileSink(File());
        ASSERT_TRUE(sink.ok()) << sink.error();
        Log::Info("run " + std::to_string(run));
        Log::RemoveSink(*sink);
        // Written after the sink is removed, so it must not reach the file: two runs leave two
        // lines, not four.
        Log::Info("after the sink went");
    }
    auto lines = LinesOf(File());
    ASSERT_EQ(lines.size(), 2u) << ReadFile(File());
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[info\] run \d)");
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(std::regex_match(lines[run], stamped)) << lines[run];
        // The last five characters are "run 0" or "run 1", which shows that the second run added
        // its line after the first one's.
        EXPECT_EQ(lines[run].substr(lines[run].size() - 5), "run " + std::to_string(run));
    }
    EXPECT_FALSE(fs::exists(File("velbrook.log.1")));
}

TEST_F(LogFolder, the_file_rotates_by_size_keeping_the_newest_lines_in_order) {
    // Each formatted line is 24 (stamp) + 7 ("[info] ") + 9 ("line 0000") + 1 = 41 bytes; 100
    // bytes hold two of them, so 20 lines fill ten files of which three old ones are kept.
    const LogFileLimits limits{100, 3};
    auto sink = Log::AddFileSink(File(), limits);
    ASSERT_TRUE(sink.ok()) << sink.error();
    char text[16];
    for (int i = 0; i < 20; ++i) {
        // Zero padding gives every message the same length, so each file takes the same number of
        // lines and the expected split is exact.
        std::snprintf(text, sizeof text, "line %04d", i);
        Log::Info(text);
    }
    Log::RemoveSink(*sink);

    std::vector<std::string> kept;
    // Names go from oldest to newest, so joining their lines gives the order of writing: 0012 and
    // 0013 come from .3, 0018 and 0019 from the current file.
    for (const char* name : {"velbrook.log.3", "velbrook.log.2", "velbrook.log.1", "velbrook.log"}) {
        ASSERT_TRUE(fs::exists(File(name))) << name;
        EXPECT_LE(fs::file_size(File(name)), limits.maxBytes) << name;
        for (auto& l : LinesOf(File(name))) kept.push_back(l.substr(l.size() - 4));
    }
    EXPECT_FALSE(fs::exists(File("velbrook.log.4")));
    const std::vector<std::string> newest = {"0012", "0013", "0014", "0015", "0016", "0017", "0018", "0019"};
    EXPECT_EQ(kept, newest);
}

TEST_F(LogFolder, a_file_left_over_the_limit_rotates_on_the_first_line_and_keep_0_only_truncates) {
    {
        std::ofstream old(File(), std::ios::binary);
        // With its newline the old file has 151 bytes, already past the limit of 100 before the
        // sink writes anything.
        old << std::string(150, 'x') << '\n';
    }
    auto sink = Log::AddFileSink(File(), LogFileLimits{100, 2});
    ASSERT_TRUE(sink.ok());
    Log::Info("fresh");
    Log::RemoveSink(*sink);
    // The oversized file is moved whole, neither cut to the limit nor mixed with the new line.
    EXPECT_EQ(ReadFile(File("velbrook.log.1")), std::string(150, 'x') + "\n");
    ASSERT_EQ(LinesOf(File()).size(), 1u);
    EXPECT_NE(LinesOf(File())[0].find("[info] fresh"), std::string::npos);

    // The two lines take 45 and 46 bytes with stamp, level and newline. Either fits into 50 but
    // both do not, so the second write empties the file, and keeping 0 old files leaves no .1
    // behind.
    sink = Log::AddFileSink(File("other.log"), LogFileLimits{50, 0});
    ASSERT_TRUE(sink.ok());
    Log::Info("first of two");
    Log::Info("second of two");
    Log::RemoveSink(*sink);
    auto lines = LinesOf(File("other.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("second of two"), std::string::npos);
    EXPECT_FALSE(fs::exists(File("other.log.1")));
}

TEST_F(LogFolder, a_file_that_cannot_be_opened_is_an_error) {
    // Only the test's own folder exists. The sink does not create the missing one and reports the
    // failure in its result.
    auto sink = Log::AddFileSink(dir / "missing-folder" / "velbrook.log");
    EXPECT_FALSE(sink.ok());
}
