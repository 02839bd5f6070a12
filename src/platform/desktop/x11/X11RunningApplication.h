#pragma once

#include <optional>
#include <string>

#include "platform/Workspace.h"
#include "platform/desktop/x11/Pidfd.h"

namespace wl::desktop::x11 {

// A process that owns (or owned) a managed window, followed through its pidfd.
class X11RunningApplication final : public platform::RunningApplication {
public:
    X11RunningApplication(platform::Pid pid, Pidfd pidfd, std::optional<std::string> name,
                          platform::Pid ownPid);

    platform::Pid processIdentifier() const override { return pid_; }
    std::optional<std::string> localizedName() const override { return name_; }
    // SIGTERM through the pidfd. Not delivered when the process has exited or may not be
    // signalled, and always for this process itself: Wickerlane never asks itself to quit this way.
    platform::TerminationResult terminate() override;

    const Pidfd& pidfd() const { return pidfd_; }

private:
    platform::Pid pid_;
    Pidfd pidfd_;
    std::optional<std::string> name_;
    platform::Pid ownPid_;
};

}  // namespace wl::desktop::x11
