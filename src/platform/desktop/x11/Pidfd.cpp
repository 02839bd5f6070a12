#include "platform/desktop/x11/Pidfd.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace wl::desktop::x11 {

// glibc 2.36's <sys/pidfd.h> declares its functions without extern "C"; call the kernel directly.

std::optional<Pidfd> Pidfd::open(platform::Pid pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    return Pidfd(static_cast<int>(fd));
}

Pidfd::Pidfd(Pidfd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Pidfd& Pidfd::operator=(Pidfd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Pidfd::~Pidfd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int Pidfd::sendSignal(int signal) const {
    if (fd_ < 0) {
        return EBADF;
    }
    return ::syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0 ? 0 : errno;
}

}  // namespace wl::desktop::x11
