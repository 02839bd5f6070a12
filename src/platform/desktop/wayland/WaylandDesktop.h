#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HandlerList.h"
#include "platform/Output.h"
#include "platform/Subscription.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/a11y/AccessibilityBus.h"
#include "platform/desktop/wayland/AccessibleCloseButtons.h"
#include "platform/desktop/wayland/CloseButtonLocator.h"
#include "platform/desktop/wayland/LastClick.h"
#include "platform/desktop/wayland/ShellEvents.h"
#include "platform/desktop/wayland/ShellWindows.h"
#include "platform/desktop/wayland/WaylandAccessibility.h"
#include "platform/desktop/wayland/WaylandEventMonitor.h"
#include "platform/desktop/wayland/WaylandScreens.h"
#include "platform/desktop/wayland/WaylandWorkspace.h"
#include "platform/desktop/wayland/WindowWatcherClient.h"

namespace wl::desktop::wayland {

struct WaylandDesktopOptions {
    // The user pressed somewhere that is not one of Wickerlane's windows (its open menu closes).
    std::function<void()> pressedElsewhere;
    x11::ApplicationNamer namer;
    x11::WorkspaceServices services;
    // The user's choice of the close button's end for frames the compositor draws; none: GNOME's
    // button layout decides.
    std::optional<x11::CloseButtonSide> closeButtonSide;
};

// A GNOME session on Wayland, seen through Wickerlane's GNOME Shell extension: the windows, the
// focus, the presses and the desktop's size it reports, turned into the seam's accessibility,
// workspace, event monitor and screens. A window that goes because of a click (LastClick) is what
// its close button's observers hear of.
class WaylandDesktop final : public ShellEvents {
public:
    // `compositorPid` is the process serving the Wayland display; only it is believed.
    WaylandDesktop(DesktopRunLoop& loop, platform::Output& output, platform::Pid ownPid,
                   platform::Pid compositorPid, WaylandDesktopOptions options);
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    WaylandAccessibility& accessibility() { return accessibility_; }
    WaylandWorkspace& workspace() { return workspace_; }
    WaylandEventMonitor& eventMonitor() { return eventMonitor_; }
    WaylandScreens& screens() { return screens_; }

    // One line naming what is missing for watching, or none when the extension is connected.
    std::optional<std::string> missingForWatching() const;
    // Shows Wickerlane's icon in the top bar with this picture (PNG data).
    void setStatusIcon(std::vector<std::uint8_t> png) { client_->setStatusIcon(std::move(png)); }
    // Calls `pressed` with the top-left corner for Wickerlane's menu (desktop coordinates,
    // top-left origin) whenever its icon in the top bar is pressed, until the subscription ends.
    platform::Subscription onStatusIconPressed(std::function<void(platform::Point)> pressed);
    // Calls `approached` whenever the pointer comes onto the icon, until the subscription ends.
    platform::Subscription onStatusIconApproached(std::function<void()> approached) {
        return statusIconApproached_.add(std::move(approached));
    }

    void connected(const ShellSnapshot& snapshot) override;
    void disconnected() override;
    void windowChanged(const ShellWindow& window) override;
    void windowClosing(const WindowClosing& closing) override;
    void focusChanged(WindowId window) override;
    void desktopSizeChanged(platform::Size size) override;
    void leftPressed(const LeftPress& press) override;
    void leftReleased(const LeftRelease& release) override;
    void statusIconActivated(platform::Point menuOrigin) override;
    void statusIconApproached() override { statusIconApproached_.callAll(); }

private:
    void windowShown(const ShellWindow& window);

    ShellWindows windows_;
    // The Shell may focus a window before its first frame is drawn; it activates its application
    // once it is shown.
    WindowId focusWindow_ = 0;
    LastClick lastClick_;
    // Where windows that draw their own title bar have their close button.
    a11y::AccessibilityBus accessibilityBus_;
    AccessibleCloseButtons clientSideButtons_;
    CloseButtonLocator locator_;
    WaylandScreens screens_;
    WaylandEventMonitor eventMonitor_;
    WaylandAccessibility accessibility_;
    WaylandWorkspace workspace_;
    platform::Pid ownPid_;
    // Shared with the subscription's removal, which may come after the desktop is gone.
    std::shared_ptr<std::function<void(platform::Point)>> statusIconPressed_ =
        std::make_shared<std::function<void(platform::Point)>>();
    std::function<void()> pressedElsewhere_;
    platform::HandlerList<> statusIconApproached_;
    // Last: it calls back into everything above.
    std::unique_ptr<WindowWatcherClient> client_;
};

}  // namespace wl::desktop::wayland
