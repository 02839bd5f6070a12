#include "platform/desktop/x11/X11RunningApplication.h"

#include <csignal>
#include <utility>

namespace wl::desktop::x11 {

X11RunningApplication::X11RunningApplication(platform::Pid pid, Pidfd pidfd,
                                             std::optional<std::string> name, platform::Pid ownPid)
    : pid_(pid), pidfd_(std::move(pidfd)), name_(std::move(name)), ownPid_(ownPid) {}

bool X11RunningApplication::terminate() {
    if (pid_ == ownPid_) {
        return false;
    }
    return pidfd_.sendSignal(SIGTERM);
}

}  // namespace wl::desktop::x11
