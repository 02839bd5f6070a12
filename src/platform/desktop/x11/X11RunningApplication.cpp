#include "platform/desktop/x11/X11RunningApplication.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

namespace wl::desktop::x11 {

X11RunningApplication::X11RunningApplication(platform::Pid pid, Pidfd pidfd,
                                             std::optional<std::string> name, platform::Pid ownPid)
    : pid_(pid), pidfd_(std::move(pidfd)), name_(std::move(name)), ownPid_(ownPid) {}

platform::TerminationResult X11RunningApplication::terminate() {
    if (pid_ == ownPid_) {
        return platform::TerminationResult::refused("it is Wickerlane itself");
    }
    switch (const int error = pidfd_.sendSignal(SIGTERM)) {
        case 0:
            return platform::TerminationResult::sent();
        case ESRCH:
            return platform::TerminationResult::refused("it has already exited");
        case EPERM:
            return platform::TerminationResult::refused("not permitted to signal process " +
                                                        std::to_string(pid_));
        default:
            return platform::TerminationResult::refused(std::strerror(error));
    }
}

}  // namespace wl::desktop::x11
