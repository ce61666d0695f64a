#pragma once
// The real program as a child process of a test, and an X server (Xvfb) of the test's own for it
// to open its window on.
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

namespace FrontTests {

using Clock = std::chrono::steady_clock;

// The program's path on the PATH, or empty.
inline std::string FindProgram(const std::string& name) {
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

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A child process of the test: `args` with the environment changed by `set` ("NAME=value") and
// `unset`, its errors to `errFile` and its output there too unless `outFile` is given; `keepFd`
// stays open in it.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& set,
                   const std::vector<std::string>& unset, const std::string& errFile, int keepFd = -1,
                   const std::string& outFile = "") {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const auto& name : unset) ::unsetenv(name.c_str());
    for (const auto& pair : set) ::putenv(const_cast<char*>(pair.c_str()));
    std::FILE* err = std::fopen(errFile.c_str(), "w");
    if (err) {
        ::dup2(::fileno(err), 1);
        ::dup2(::fileno(err), 2);
    }
    if (!outFile.empty())
        if (std::FILE* out = std::fopen(outFile.c_str(), "w")) ::dup2(::fileno(out), 1);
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
inline int WaitFor(pid_t& pid, std::chrono::milliseconds limit) {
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

// What a shell command printed on stdout.
inline std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Starts Xvfb on a free display, its log in `logFile`; the display's name (":N"), or empty when
// it did not start. `server` is the X server's process, for Stop.
inline std::string StartXvfb(const std::string& logFile, pid_t& server) {
    // The server names its free display number on the pipe.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "";
    server = Spawn({FindProgram("Xvfb"), "-displayfd", std::to_string(pipeFds[1]), "-nolisten", "tcp", "-screen", "0",
                    "800x600x24"},
                   {}, {}, logFile, pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    for (char c; ::poll(&ready, 1, 10000) == 1 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(pipeFds[0]);
    return number.empty() ? "" : ":" + number;
}

}  // namespace FrontTests
