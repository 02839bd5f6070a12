#include "platform/desktop/wayland/WaylandEventMonitor.h"

namespace wl::desktop::wayland {

WaylandEventMonitor::WaylandEventMonitor(DesktopRunLoop& loop, const ShellWindows& windows,
                                         const WaylandScreens& screens, platform::Pid ownPid)
    : windows_(windows), screens_(screens), ownPid_(ownPid), handlers_(loop) {}

platform::Subscription WaylandEventMonitor::addGlobalLeftMouseDownMonitor(
    std::function<void(platform::Point)> handler) {
    return handlers_.add(std::move(handler));
}

void WaylandEventMonitor::leftPressed(const LeftPress& press) {
    const ShellWindow* window = windows_.find(press.window);
    if (window != nullptr && window->pid == ownPid_) {
        return;
    }
    handlers_.post(platform::flipVertically(press.location, screens_.height()));
}

}  // namespace wl::desktop::wayland
