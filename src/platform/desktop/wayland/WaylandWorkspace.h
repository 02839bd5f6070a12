#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/QueuedHandlers.h"
#include "platform/desktop/wayland/ShellWindow.h"
#include "platform/desktop/x11/ApplicationNaming.h"
#include "platform/desktop/x11/X11RunningApplication.h"
#include "platform/desktop/x11/X11Workspace.h"

namespace wl::desktop::wayland {

// The running applications: the processes the compositor names as owners of its windows, in the
// order first seen, each followed through a pidfd until it exits (an application stays running
// after its last window closed). Activation follows the Shell's focus window; termination is the
// pidfd becoming readable. Notifications are delivered on the main queue.
class WaylandWorkspace final : public platform::Workspace {
public:
    WaylandWorkspace(DesktopRunLoop& loop, x11::ApplicationNamer namer,
                     x11::WorkspaceServices services,
                     std::shared_ptr<const x11::SignalPolicy> policy);
    ~WaylandWorkspace() override;
    WaylandWorkspace(const WaylandWorkspace&) = delete;
    WaylandWorkspace& operator=(const WaylandWorkspace&) = delete;

    std::vector<platform::RunningApplicationRef> runningApplications() override;
    platform::Subscription addObserver(
        platform::WorkspaceEvent event,
        std::function<void(const platform::WorkspaceNotification&)> handler) override;
    platform::ImageRef iconForFile(const std::string& path) override;
    bool openURL(const std::string& url) override;

    // A window the Shell shows: its process runs from now on, if it was not known yet.
    void windowShown(const ShellWindow& window);
    // The window with the keyboard focus now; null when none.
    void focusChanged(const ShellWindow* window);

private:
    struct Follow {
        std::shared_ptr<x11::X11RunningApplication> application;
        platform::Subscription exitWatch;
    };
    const Follow* followOf(platform::Pid pid) const;
    void applicationExited(platform::Pid pid);

    DesktopRunLoop& loop_;
    x11::ApplicationNamer namer_;
    x11::WorkspaceServices services_;
    std::shared_ptr<const x11::SignalPolicy> policy_;
    std::vector<Follow> running_;  // order of first sight
    platform::Pid lastActivated_ = 0;
    QueuedHandlers<platform::WorkspaceNotification> activated_;
    QueuedHandlers<platform::WorkspaceNotification> terminated_;
};

}  // namespace wl::desktop::wayland
