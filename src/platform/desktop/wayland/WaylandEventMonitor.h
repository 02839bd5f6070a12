#pragma once

#include <functional>

#include "platform/EventMonitor.h"
#include "platform/desktop/QueuedHandlers.h"
#include "platform/desktop/wayland/WaylandScreens.h"

namespace wl::desktop::wayland {

// Global left presses as the Shell reports them, in bottom-left-origin desktop coordinates.
// Delivered on the main queue, in order with the close notifications.
class WaylandEventMonitor final : public platform::EventMonitor {
public:
    WaylandEventMonitor(DesktopRunLoop& loop, const WaylandScreens& screens);

    platform::Subscription addGlobalLeftMouseDownMonitor(
        std::function<void(platform::Point)> handler) override;

    // A press meant for another program, at `location` (top-left origin).
    void leftPressed(platform::Point location);

private:
    const WaylandScreens& screens_;
    QueuedHandlers<platform::Point> handlers_;
};

}  // namespace wl::desktop::wayland
