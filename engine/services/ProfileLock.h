#pragma once
// The lock that keeps two programs from writing one profile at once: two games on one profile
// would each overwrite the other's save with its own, and a restore under a running game would be
// overwritten at its next save.
//
// An advisory flock(2) on the file `velbrook.lock` in the profile folder. The kernel drops it when
// the holder's last descriptor closes, so a crashed or killed game never leaves the profile
// locked; the file itself stays (removing it would let a second process lock a new file while
// the first still holds the old one). The descriptor is close-on-exec, so a program the game
// starts does not keep the lock after the game has ended. flock locks belong to the open file,
// not to the process: two locks taken in one process exclude each other too.
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace Engine {

class ProfileLock {
public:
    static constexpr const char* kFileName = "velbrook.lock";

    // The writer's lock: exclusive, taken without waiting. Creates the lock file (the folder must
    // exist) and writes the holder's process id into it, for the message of whoever finds the
    // profile taken: "the profile DIR is in use by another process (pid N)".
    static Result<ProfileLock> Take(const std::string& folder);

    // A reader's lock: shared with other readers, and while held no writer can take the profile.
    // Creates nothing. Empty when a writer holds the profile, or when that cannot be told (the
    // lock file cannot be opened). A missing lock file means that no program of ours has had the
    // profile open, so the returned lock then holds no file at all.
    static std::optional<ProfileLock> TakeShared(const std::string& folder);

    ProfileLock(ProfileLock&& other) noexcept : fd(other.fd) { other.fd = -1; }
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock();

private:
    explicit ProfileLock(int descriptor) : fd(descriptor) {}
    int fd = -1;
};

}  // namespace Engine
