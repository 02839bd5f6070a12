#include "platform/desktop/qt/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace wl::desktop::qt {

namespace {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// A display name (":0", "host:10.0") as a file-name part: anything but letters, digits, '.' and
// '-' becomes '_'.
std::string fileNamePart(const std::string& text) {
    std::string part = text;
    for (char& c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!plain) {
            c = '_';
        }
    }
    return part;
}

std::string errorText(int error) {
    return std::strerror(error);
}

// The fallback folder in /tmp is shared with every user, so the lock goes only into a real folder
// of ours that nobody else can write to (which $XDG_RUNTIME_DIR always is).
bool isPrivateFolder(const std::filesystem::path& folder, std::string& reason) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "cannot create " + folder.string() + ": " + errorText(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        reason = "cannot inspect " + folder.string() + ": " + errorText(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
        reason = folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path instanceLockPath(const std::optional<std::string>& runtimeDir,
                                       const std::optional<std::string>& display, unsigned uid) {
    const std::filesystem::path folder =
        runtimeDir ? std::filesystem::path(*runtimeDir)
                   : std::filesystem::path("/tmp") / ("wickerlane-" + std::to_string(uid));
    const std::string name =
        display ? "wickerlane-" + fileNamePart(*display) + ".lock" : std::string("wickerlane.lock");
    return folder / name;
}

std::filesystem::path instanceLockPathFromEnvironment() {
    return instanceLockPath(environmentValue("XDG_RUNTIME_DIR"), environmentValue("DISPLAY"),
                            ::getuid());
}

SingleInstance::SingleInstance(std::filesystem::path lockPath) : lockPath_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

LockOutcome SingleInstance::acquire() {
    if (fd_ >= 0) {
        return LockOutcome::Acquired;
    }
    reason_.clear();
    const std::filesystem::path folder = lockPath_.parent_path();
    if (!isPrivateFolder(folder, reason_)) {
        return LockOutcome::Unavailable;
    }
    // Close-on-exec: a program started from here (a browser opening a link) must not inherit the
    // lock and keep it after Wickerlane has quit.
    const int fd =
        ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        reason_ = "cannot open " + lockPath_.string() + ": " + errorText(errno);
        return LockOutcome::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return LockOutcome::AlreadyRunning;
        }
        reason_ = "cannot lock " + lockPath_.string() + ": " + errorText(error);
        return LockOutcome::Unavailable;
    }
    fd_ = fd;
    return LockOutcome::Acquired;
}

}  // namespace wl::desktop::qt
