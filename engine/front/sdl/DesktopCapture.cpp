/*
 * Shares a picture by starting the desktop's file opener on it as a separate process. Share logs
 * the request, looks the opener up afresh on each call, and returns without waiting for it; when
 * there is no opener or it cannot start, the log names the picture's path instead.
 */
#include "engine/front/sdl/DesktopCapture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace Engine {

std::string DesktopShare::FindOpener() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Empty PATH entries are skipped, so the current directory is not searched through them.
        if (dir.empty()) continue;
        const std::string candidate = dir + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

void DesktopShare::Share(const std::string& text, const std::string& url, const std::string& imagePath) {
    Log::Info("share: \"" + text + "\" " + (url.empty() ? std::string("(no link)") : url) + " " + imagePath);
    const std::string opener = FindOpener();
    if (opener.empty()) {
        Log::Info("no xdg-open on the PATH: the shared picture is " + imagePath);
        return;
    }
    // argv needs writable char pointers, hence the local copies.
    std::string program = opener, file = imagePath;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so rc is read rather than errno.
    if (const int rc = posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ); rc != 0) {
        Log::Warning("cannot start " + opener + ": " + std::strerror(rc) + "; the shared picture is " + imagePath);
        return;
    }
    // Reaped off the main thread: the opener may wait for the viewer it starts.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; any other result ends the
        // thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace Engine
