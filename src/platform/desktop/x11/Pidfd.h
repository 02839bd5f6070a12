#pragma once

#include <optional>

#include "platform/Pid.h"

namespace wl::desktop::x11 {

// A process file descriptor: names one process for as long as it is open, so a signal sent
// through it can never reach a later process that got the same pid. It becomes readable when
// the process exits.
class Pidfd {
public:
    // Opens the process with this pid; none when it does not exist (or the kernel has no pidfds).
    static std::optional<Pidfd> open(platform::Pid pid);

    Pidfd(Pidfd&& other) noexcept;
    Pidfd& operator=(Pidfd&& other) noexcept;
    Pidfd(const Pidfd&) = delete;
    Pidfd& operator=(const Pidfd&) = delete;
    ~Pidfd();

    int fd() const { return fd_; }
    // Sends `signal` to the process: 0 when sent, otherwise the errno (ESRCH once the process has
    // exited, even if its pid is in use again; EPERM when this user may not signal it).
    int sendSignal(int signal) const;

private:
    explicit Pidfd(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace wl::desktop::x11
