#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Output.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/a11y/AccessibilityBus.h"
#include "platform/desktop/x11/ApplicationNaming.h"
#include "platform/desktop/x11/ClientSideCloseButtons.h"
#include "platform/desktop/x11/CloseButtonGeometry.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/InputTimeline.h"
#include "platform/desktop/x11/ManagedWindows.h"
#include "platform/desktop/x11/SignalPolicy.h"
#include "platform/desktop/x11/X11Accessibility.h"
#include "platform/desktop/x11/X11EventMonitor.h"
#include "platform/desktop/x11/X11Screens.h"
#include "platform/desktop/x11/X11Workspace.h"

namespace wl::desktop::x11 {

struct X11DesktopOptions {
    // The user's choice of the close button's end; none: the window manager's own settings.
    std::optional<CloseButtonSide> closeButtonSide;
    ApplicationNamer namer;
    WorkspaceServices services;
    // Whether a root position lies on one of this process's own windows; presses there are not
    // reported.
    std::function<bool(int rootX, int rootY)> isOverOwnWindow;
    // Called once when the X connection is lost, with a line saying so.
    std::function<void(const std::string& reason)> onConnectionLost;
};

// Everything the backend watches on the X server, on one connection of our own: the managed
// windows, and the accessibility, workspace, event monitor and screens built on them.
class X11Desktop {
public:
    X11Desktop(DesktopRunLoop& loop, platform::Output& output, platform::Pid ownPid,
               X11DesktopOptions options);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    X11Accessibility& accessibility() { return accessibility_; }
    X11Workspace& workspace() { return workspace_; }
    X11EventMonitor& eventMonitor() { return eventMonitor_; }
    X11Screens& screens() { return screens_; }

private:
    Connection connection_;
    std::shared_ptr<const SignalPolicy> signalPolicy_;
    X11Screens screens_;
    ManagedWindows windows_;
    InputTimeline timeline_;
    X11EventMonitor eventMonitor_;
    a11y::AccessibilityBus accessibilityBus_;
    ClientSideCloseButtons clientSideButtons_;
    X11Accessibility accessibility_;
    X11Workspace workspace_;
};

}  // namespace wl::desktop::x11
