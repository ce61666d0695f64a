// The window run of the real program when the profile's prefs.sqlite cannot be opened: one line
// on stderr, and on a display a message box that waits for the player (a player who started the
// game from the desktop sees no terminal). The display is an X server of the test's own (Xvfb);
// the box is found among its windows by its title.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A child process of the test: `args` with the environment changed by `set` ("NAME=value") and
// `unset`, its output and errors to `errFile`; `keepFd` stays open in it.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& set, const std::vector<std::string>& unset,
            const std::string& errFile, int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const auto& name : unset) ::unsetenv(name.c_str());
    for (const auto& pair : set) ::putenv(const_cast<char*>(pair.c_str()));
    std::FILE* err = std::fopen(errFile.c_str(), "w");
    if (err) {
        ::dup2(::fileno(err), 1);
        ::dup2(::fileno(err), 2);
    }
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) ::close(fd);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits up to `limit` for the child to end; its exit status (and `pid` becomes -1), or -1 while
// it still runs.
int WaitFor(pid_t& pid, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    do {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < until);
    return -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

class WindowStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("velbrook-start-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "profile");
        // A prefs.sqlite that is no database: a text file a program wrote over it.
        std::ofstream(dir / "profile" / "prefs.sqlite") << std::string(4096, 'x');
        line = "velbrook: cannot use " + (dir / "profile" / "prefs.sqlite").string() + ": file is not a database\n";
    }
    void TearDown() override {
        Stop(game);
        Stop(server);
        std::filesystem::remove_all(dir);
    }

    std::vector<std::string> GameArgs() const { return {VELBROOK_BINARY, "--scene", "game_01", "--data-dir", (dir / "profile").string()}; }

    std::filesystem::path dir;
    std::string line;
    pid_t server = -1, game = -1;
};

TEST_F(WindowStart, OnADisplayTheErrorIsInAMessageBoxThatWaitsAndOnStderr) {
    const std::string xvfb = FindProgram("Xvfb"), xwininfo = FindProgram("xwininfo");
    if (xvfb.empty() || xwininfo.empty()) GTEST_SKIP() << "needs Xvfb and xwininfo (packages xvfb and x11-utils) for a display of its own";

    // The server names its free display number on the pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    server = Spawn({xvfb, "-displayfd", std::to_string(pipeFds[1]), "-nolisten", "tcp", "-screen", "0", "800x600x24"}, {}, {},
                   (dir / "xvfb.log").string(), pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    for (char c; ::poll(&ready, 1, 10000) == 1 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadAll(dir / "xvfb.log");
    const std::string display = ":" + number;

    const std::string displayVar = "DISPLAY=" + display, audio = "SDL_AUDIODRIVER=dummy";
    game = Spawn(GameArgs(), {displayVar, audio}, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, (dir / "game.err").string());
    bool boxShown = false;
    for (const auto until = Clock::now() + std::chrono::seconds(20); !boxShown && Clock::now() < until;) {
        ASSERT_EQ(WaitFor(game, std::chrono::milliseconds(200)), -1)
            << "the game ended without waiting for the player: " << ReadAll(dir / "game.err");
        const std::string command = xwininfo + " -display " + display + " -root -tree 2>/dev/null";
        std::string windows;
        if (std::FILE* p = ::popen(command.c_str(), "r")) {
            char buf[4096];
            while (size_t n = std::fread(buf, 1, sizeof buf, p)) windows.append(buf, n);
            ::pclose(p);
        }
        boxShown = windows.find("\"Velbrook\"") != std::string::npos;
    }
    EXPECT_TRUE(boxShown) << "no window titled Velbrook on the display";
    EXPECT_EQ(ReadAll(dir / "game.err"), line) << "said on stderr before the box";
}

// Drawing offscreen (no display: a screenshot run, or SDL_VIDEODRIVER=offscreen) nobody could
// close a box: the run ends at once with the one line.
TEST_F(WindowStart, OffscreenTheErrorIsOnStderrOnly) {
    std::vector<std::string> args = GameArgs();
    for (const char* a : {"--frames", "3", "--screenshot"}) args.push_back(a);
    args.push_back((dir / "shot.png").string());
    game = Spawn(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, {}, (dir / "game.err").string());
    EXPECT_EQ(WaitFor(game, std::chrono::seconds(20)), 1);
    EXPECT_EQ(ReadAll(dir / "game.err"), line);
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

}  // namespace
