#include "engine/services/ProfileLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Engine {
namespace {

std::string LockPath(const std::string& folder) {
    return (std::filesystem::path(folder) / ProfileLock::kFileName).string();
}

// " (pid N)" when the lock file names a process that still exists, else nothing: the file keeps
// the last writer's id, which is stale once that writer has gone and a reader holds the lock.
std::string Holder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return {};
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0) return {};
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return {};
    return " (pid " + std::to_string(pid) + ")";
}

}  // namespace

Result<ProfileLock> ProfileLock::Take(const std::string& folder) {
    const std::string path = LockPath(folder);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Fail("cannot open the lock file " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const std::string holder = error == EWOULDBLOCK ? Holder(fd) : "";
        ::close(fd);
        if (error == EWOULDBLOCK) return Fail("the profile " + folder + " is in use by another process" + holder);
        return Fail("cannot lock " + path + ": " + std::strerror(error));
    }
    // Best effort: the id only improves the message of the one who is refused.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return ProfileLock(fd);
}

std::optional<ProfileLock> ProfileLock::TakeShared(const std::string& folder) {
    const int fd = ::open(LockPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return ProfileLock(-1);
        return std::nullopt;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return ProfileLock(fd);
}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

ProfileLock::~ProfileLock() {
    if (fd >= 0) ::close(fd);
}

}  // namespace Engine
