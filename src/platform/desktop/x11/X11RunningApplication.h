#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Workspace.h"
#include "platform/desktop/x11/ApplicationNaming.h"

#include "platform/desktop/x11/Pidfd.h"
#include "platform/desktop/x11/SignalPolicy.h"

namespace wl::desktop::x11 {

// A process that owns (or owned) a managed window, followed through its pidfd.
class X11RunningApplication final : public platform::RunningApplication {
public:
    // `name` is asked once, when the name is first wanted.
    X11RunningApplication(WindowOwner owner, Pidfd pidfd, DeferredName name,
                          std::shared_ptr<const SignalPolicy> policy);

    platform::Pid processIdentifier() const override { return owner_.pid; }
    std::optional<std::string> localizedName() const override;
    // SIGTERM through the pidfd. Not delivered when the process has exited, may not be signalled,
    // or the policy refuses it (an owner not proven, Wickerlane itself, the X server, the window
    // manager or a process that started one of them).
    platform::TerminationResult terminate() override;

    const Pidfd& pidfd() const { return pidfd_; }

private:
    WindowOwner owner_;
    Pidfd pidfd_;
    mutable DeferredName nameOf_;  // until the name is first wanted
    mutable std::optional<std::string> name_;
    std::shared_ptr<const SignalPolicy> policy_;
};

}  // namespace wl::desktop::x11
