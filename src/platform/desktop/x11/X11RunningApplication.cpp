/*
 * Lets a caller name a window's owning process and ask it to exit. Termination passes the signal
 * policy first and then goes through the pidfd, with each failure turned into a readable refusal.
 */
#include "platform/desktop/x11/X11RunningApplication.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

namespace wl::desktop::x11 {

X11RunningApplication::X11RunningApplication(WindowOwner owner, Pidfd pidfd, DeferredName name,
                                             std::shared_ptr<const SignalPolicy> policy)
    : owner_(std::move(owner)),
      pidfd_(std::move(pidfd)),
      nameOf_(std::move(name)),
      policy_(std::move(policy)) {}

platform::TerminationResult X11RunningApplication::terminate() {
    if (auto reason = policy_->refusal(owner_)) {
        return platform::TerminationResult::refused(std::move(*reason));
    }
    // A pidfd stays bound to its process, so a reused pid cannot receive the signal. Success means
    // that SIGTERM was sent, not that the process has exited.
    switch (const int error = pidfd_.sendSignal(SIGTERM)) {
        case 0:
            return platform::TerminationResult::sent();
        case ESRCH:
            return platform::TerminationResult::refused("it has already exited");
        case EPERM:
            return platform::TerminationResult::refused("not permitted to signal process " +
                                                        std::to_string(owner_.pid));
        default:
            return platform::TerminationResult::refused(std::strerror(error));
    }
}

std::optional<std::string> X11RunningApplication::localizedName() const {
    if (nameOf_) {
        // The function is moved out before it is called, so it is asked only once, even if it
        // yields no name.
        name_ = std::exchange(nameOf_, nullptr)();
    }
    return name_;
}

}  // namespace wl::desktop::x11
