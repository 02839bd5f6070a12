#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace wl::desktop::qt {

enum class LockOutcome {
    Acquired,        // this is the only instance; the lock is held until the object is destroyed
    AlreadyRunning,  // another instance holds the lock
    Unavailable,     // no safe place for the lock (the reason says why); nothing is held
};

// The lock file for this user's session on this display: in $XDG_RUNTIME_DIR, else in a private
// /tmp/wickerlane-<uid> folder. `runtimeDir` and `display` are the environment's values.
std::filesystem::path instanceLockPath(const std::optional<std::string>& runtimeDir,
                                       const std::optional<std::string>& display, unsigned uid);
std::filesystem::path instanceLockPathFromEnvironment();

// At most one Wickerlane per session and display: an advisory lock (flock) that the kernel
// releases when the holder exits in any way, so a crash never leaves a stale lock behind.
class SingleInstance {
public:
    explicit SingleInstance(std::filesystem::path lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock without waiting. Calling it again after Acquired answers Acquired.
    LockOutcome acquire();
    // Why the lock was Unavailable; empty otherwise.
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path lockPath_;
    int fd_ = -1;
    std::string reason_;
};

}  // namespace wl::desktop::qt
