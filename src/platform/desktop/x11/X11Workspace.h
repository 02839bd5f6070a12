#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/HandlerList.h"
#include "platform/Workspace.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/ApplicationNaming.h"
#include "platform/desktop/x11/ManagedWindows.h"
#include "platform/desktop/x11/X11RunningApplication.h"

namespace wl::desktop::x11 {

// What the workspace cannot do with X alone; the toolkit layer supplies it.
struct WorkspaceServices {
    // The icon of an installed application; null answers fall back to a generic image.
    std::function<platform::ImageRef(const std::string& path)> iconForFile;
    // Opens a URL with the user's default handler; false when nothing could be asked.
    std::function<bool(const std::string& url)> openURL;
};

// The running applications: processes owning managed windows, in the order first seen, each
// followed until it exits. Activation follows _NET_ACTIVE_WINDOW; termination is the pidfd
// becoming readable. Notifications are delivered on the main queue.
class X11Workspace final : public platform::Workspace, public ManagedWindowsObserver {
public:
    // `policy` decides which owners may be asked to quit.
    X11Workspace(DesktopRunLoop& loop, ManagedWindows& windows, ApplicationNamer namer,
                 WorkspaceServices services, std::shared_ptr<const SignalPolicy> policy);
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    std::vector<platform::RunningApplicationRef> runningApplications() override;
    platform::Subscription addObserver(
        platform::WorkspaceEvent event,
        std::function<void(const platform::WorkspaceNotification&)> handler) override;
    platform::ImageRef iconForFile(const std::string& path) override;
    bool openURL(const std::string& url) override;

    // The application with this pid, or null.
    std::shared_ptr<X11RunningApplication> applicationWithPid(platform::Pid pid) const;

    void windowsManaged(const std::vector<const ManagedWindow*>& windows) override;
    void windowWithdrawn(const ManagedWindow& window) override;
    void activeWindowChanged(const ManagedWindow* window) override;

private:
    using Handlers = platform::HandlerList<const platform::WorkspaceNotification&>;
    struct Follow {
        std::shared_ptr<X11RunningApplication> application;
        platform::Subscription exitWatch;
    };
    void applicationExited(platform::Pid pid);
    void post(platform::WorkspaceEvent event, const platform::RunningApplicationRef& application);
    Handlers& handlers(platform::WorkspaceEvent event);

    DesktopRunLoop& loop_;
    ManagedWindows& windows_;
    ApplicationNamer namer_;
    WorkspaceServices services_;
    std::shared_ptr<const SignalPolicy> policy_;
    std::vector<Follow> running_;  // order of first sight
    platform::Pid lastActivated_ = 0;
    Handlers activationHandlers_;
    Handlers terminationHandlers_;
};

}  // namespace wl::desktop::x11
