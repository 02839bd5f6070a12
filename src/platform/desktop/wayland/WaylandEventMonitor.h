#pragma once

#include <functional>

#include "platform/EventMonitor.h"
#include "platform/desktop/QueuedHandlers.h"
#include "platform/desktop/wayland/LastClick.h"
#include "platform/desktop/wayland/ShellWindows.h"
#include "platform/desktop/wayland/WaylandScreens.h"

namespace wl::desktop::wayland {

// Global left presses as the Shell reports them, in bottom-left-origin desktop coordinates, except
// presses on this process's own windows (its menu and alerts), which a global monitor does not
// see. Delivered on the main queue, in order with the close notifications.
class WaylandEventMonitor final : public platform::EventMonitor {
public:
    WaylandEventMonitor(DesktopRunLoop& loop, const ShellWindows& windows,
                        const WaylandScreens& screens, platform::Pid ownPid);

    platform::Subscription addGlobalLeftMouseDownMonitor(
        std::function<void(platform::Point)> handler) override;

    void leftPressed(const LeftPress& press);

private:
    const ShellWindows& windows_;
    const WaylandScreens& screens_;
    platform::Pid ownPid_;
    QueuedHandlers<platform::Point> handlers_;
};

}  // namespace wl::desktop::wayland
